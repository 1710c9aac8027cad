#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of a candidate line. The key is every field but the foundation, the priority and the
// extensions.
class SdpCandidateAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpCandidateAttributeValue(const SdpCandidateAttributeValueContent& content);
    // A read's content moves in once.
    explicit SdpCandidateAttributeValue(SdpCandidateAttributeValueContent&& content);

    const SdpCandidateAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kCandidate; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpCandidateAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
