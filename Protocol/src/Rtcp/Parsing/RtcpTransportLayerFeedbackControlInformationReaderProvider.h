#pragma once

#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"
#include "Rtcp/Parsing/RtcpGenericNackReader.h"
#include "Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationReader.h"
#include "Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestReader.h"
#include "Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control-information reader of each transport-layer feedback format: generic NACK (1), TMMBR
// (3), the own bit-rate notification (30), and for every other format one that keeps the bytes.
class RtcpTransportLayerFeedbackControlInformationReaderProvider {
public:
    const IRtcpTransportLayerFeedbackControlInformationReader& GetControlInformationReader(
        RtcpTransportLayerFeedbackMessageType format) const {
        switch (format) {
            case RtcpGenericNack::kFeedbackMessageType:
                return genericNackReader_;
            case RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType:
                return requestReader_;
            case RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kFeedbackMessageType:
                return notificationReader_;
            default:
                return unknownReader_;
        }
    }
    // Whether the format's control information is kept as read, any bytes.
    static bool KeepsAsRead(RtcpTransportLayerFeedbackMessageType format) {
        return format != RtcpGenericNack::kFeedbackMessageType &&
               format != RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType &&
               format != RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kFeedbackMessageType;
    }

private:
    const RtcpGenericNackReader genericNackReader_{};
    const RtcpTemporaryMaximumMediaStreamBitRateRequestReader requestReader_{};
    const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationReader notificationReader_{};
    const RtcpUnknownTransportLayerFeedbackControlInformationReader unknownReader_{};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
