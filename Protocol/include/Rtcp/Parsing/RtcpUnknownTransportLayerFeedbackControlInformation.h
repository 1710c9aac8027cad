#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information of a transport-layer feedback format without a class of its own (the
// standard TMMBN, format 4, among them), kept as read: its bytes share the received storage.
class RtcpUnknownTransportLayerFeedbackControlInformation final : public IRtcpTransportLayerFeedbackControlInformation {
public:
    RtcpUnknownTransportLayerFeedbackControlInformation(RtcpTransportLayerFeedbackMessageType feedbackMessageType,
                                                        memory::Buffer2&& bytes)
        : feedbackMessageType_(feedbackMessageType), bytes_(std::move(bytes)) {}
    // Shares the blocks of the viewed bytes, made in place.
    RtcpUnknownTransportLayerFeedbackControlInformation(RtcpTransportLayerFeedbackMessageType feedbackMessageType,
                                                        const memory::Buffer2View<const uint8_t*>& bytes);

    // "RtcpUnknownTransportLayerFeedbackControlInformation[" the bytes in hexadecimal "]".
    void Print(std::ostream* stream) const override;
    RtcpTransportLayerFeedbackMessageType GetFeedbackMessageType() const override { return feedbackMessageType_; }
    size_t GetSize() const override { return bytes_.GetTotalSize(); }
    // Any bytes, none included.
    bool VerifyValid(std::ostringstream*) const override { return true; }

    const memory::Buffer2& GetBytes() const { return bytes_; }

private:
    const RtcpTransportLayerFeedbackMessageType feedbackMessageType_;
    const memory::Buffer2 bytes_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
