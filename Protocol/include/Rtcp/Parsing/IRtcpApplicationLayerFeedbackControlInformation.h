#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackType.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information of application-layer feedback; its format is always 15.
class IRtcpApplicationLayerFeedbackControlInformation : public IRtcpPayloadSpecificFeedbackControlInformation {
public:
    RtcpPayloadSpecificFeedbackMessageType GetFeedbackMessageType() const final {
        return RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback;
    }
    virtual RtcpApplicationLayerFeedbackType GetApplicationLayerFeedbackType() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
