#pragma once

#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"
#include "Rtcp/Parsing/RtcpGenericNackWriter.h"
#include "Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationWriter.h"
#include "Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestWriter.h"
#include "Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control-information writer of each transport-layer feedback format, chosen by the control
// information's own format: generic NACK (1), TMMBR (3), the own bit-rate notification (30), and for
// every other format one that writes the kept bytes back.
class RtcpTransportLayerFeedbackControlInformationWriterProvider {
public:
    const IRtcpTransportLayerFeedbackControlInformationWriter& GetControlInformationWriter(
        RtcpTransportLayerFeedbackMessageType format) const {
        switch (format) {
            case RtcpGenericNack::kFeedbackMessageType:
                return genericNackWriter_;
            case RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType:
                return requestWriter_;
            case RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kFeedbackMessageType:
                return notificationWriter_;
            default:
                return unknownWriter_;
        }
    }

private:
    const RtcpGenericNackWriter genericNackWriter_{};
    const RtcpTemporaryMaximumMediaStreamBitRateRequestWriter requestWriter_{};
    const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationWriter notificationWriter_{};
    const RtcpUnknownTransportLayerFeedbackControlInformationWriter unknownWriter_{};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
