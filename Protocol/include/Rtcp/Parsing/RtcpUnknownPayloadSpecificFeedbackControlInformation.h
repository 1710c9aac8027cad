#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information of a payload-specific feedback format without a class of its own (slice
// loss and reference picture selection indications among them), kept as read: its bytes share the
// received storage.
class RtcpUnknownPayloadSpecificFeedbackControlInformation final
    : public IRtcpPayloadSpecificFeedbackControlInformation {
public:
    RtcpUnknownPayloadSpecificFeedbackControlInformation(RtcpPayloadSpecificFeedbackMessageType feedbackMessageType,
                                                         memory::Buffer2&& bytes)
        : feedbackMessageType_(feedbackMessageType), bytes_(std::move(bytes)) {}
    // Shares the blocks of the viewed bytes.
    RtcpUnknownPayloadSpecificFeedbackControlInformation(RtcpPayloadSpecificFeedbackMessageType feedbackMessageType,
                                                         const memory::Buffer2View<const uint8_t*>& bytes)
        : feedbackMessageType_(feedbackMessageType), bytes_(bytes) {}

    // "RtcpUnknownPayloadSpecificFeedbackControlInformation[" the bytes in hexadecimal "]".
    void Print(std::ostream* stream) const override;
    RtcpPayloadSpecificFeedbackMessageType GetFeedbackMessageType() const override { return feedbackMessageType_; }
    size_t GetSize() const override { return bytes_.GetTotalSize(); }
    // Any bytes, none included.
    bool VerifyValid(std::ostringstream*) const override { return true; }

    const memory::Buffer2& GetBytes() const { return bytes_; }

private:
    const RtcpPayloadSpecificFeedbackMessageType feedbackMessageType_;
    const memory::Buffer2 bytes_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
