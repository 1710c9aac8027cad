#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an rtcp-fb line: which RTCP feedback a payload type (or "*", every payload type)
// accepts. The key is the payload type text and the feedback.
class SdpRtcpFeedbackAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpRtcpFeedbackAttributeValue(const SdpRtcpFeedbackAttributeValueContent& content);
    // A read's content moves in once.
    explicit SdpRtcpFeedbackAttributeValue(SdpRtcpFeedbackAttributeValueContent&& content);

    const SdpRtcpFeedbackAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kRtcpFeedback; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpRtcpFeedbackAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
