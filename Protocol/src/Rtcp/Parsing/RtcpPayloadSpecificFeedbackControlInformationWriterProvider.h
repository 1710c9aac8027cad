#pragma once

#include "Rtcp/Parsing/RtcpApplicationLayerFeedbackControlInformationWriter.h"
#include "Rtcp/Parsing/RtcpFullIntraRequestWriter.h"
#include "Rtcp/Parsing/RtcpPictureLossIndicationWriter.h"
#include "Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control-information writer of each payload-specific feedback format, chosen by the control
// information's own format: picture loss indication (1), full intra request (4), application-layer
// feedback (15), and for every other format one that writes the kept bytes back.
class RtcpPayloadSpecificFeedbackControlInformationWriterProvider {
public:
    const IRtcpPayloadSpecificFeedbackControlInformationWriter& GetWriter(
        RtcpPayloadSpecificFeedbackMessageType type) const {
        switch (type) {
            case RtcpPayloadSpecificFeedbackMessageType::kPictureLossIndication:
                return pictureLossIndicationWriter_;
            case RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest:
                return fullIntraRequestWriter_;
            case RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback:
                return applicationLayerWriter_;
            default:
                return unknownWriter_;
        }
    }

private:
    const RtcpUnknownPayloadSpecificFeedbackControlInformationWriter unknownWriter_{};
    const RtcpPictureLossIndicationWriter pictureLossIndicationWriter_{};
    const RtcpFullIntraRequestWriter fullIntraRequestWriter_{};
    const RtcpApplicationLayerFeedbackControlInformationWriter applicationLayerWriter_{};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
