#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information of a picture loss indication (RFC 4585 section 6.3.1): none.
class RtcpPictureLossIndication final : public IRtcpPayloadSpecificFeedbackControlInformation {
public:
    // The one instance every indication shares.
    static const std::shared_ptr<const RtcpPictureLossIndication>& Get();

    void Print(std::ostream* stream) const override { *stream << "RtcpPictureLossIndication[]"; }
    RtcpPayloadSpecificFeedbackMessageType GetFeedbackMessageType() const override {
        return RtcpPayloadSpecificFeedbackMessageType::kPictureLossIndication;
    }
    size_t GetSize() const override { return 0; }
    bool VerifyValid(std::ostringstream*) const override { return true; }
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
