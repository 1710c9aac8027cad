#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformation.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Application-layer feedback of a message other than REMB, kept as read: its bytes share the
// received storage.
class RtcpUnknownApplicationLayerFeedbackControlInformation final
    : public IRtcpApplicationLayerFeedbackControlInformation {
public:
    explicit RtcpUnknownApplicationLayerFeedbackControlInformation(memory::Buffer2&& bytes)
        : bytes_(std::move(bytes)) {}

    // "RtcpUnknownApplicationLayerFeedbackControlInformation[" the bytes in hexadecimal "]".
    void Print(std::ostream* stream) const override;
    size_t GetSize() const override { return bytes_.GetTotalSize(); }
    // Any bytes, none included.
    bool VerifyValid(std::ostringstream*) const override { return true; }
    RtcpApplicationLayerFeedbackType GetApplicationLayerFeedbackType() const override {
        return RtcpApplicationLayerFeedbackType::kUnknown;
    }

    const memory::Buffer2& GetBytes() const { return bytes_; }

private:
    const memory::Buffer2 bytes_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
