/*
 * Carries the content of one msid-semantic line as an immutable attribute value that reports
 * itself as fit for the session level only. The content moves in at construction and cannot change
 * afterwards, so the key cannot drift while the object is held in a collection.
 */
#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an msid-semantic line. The key is the semantic.
class SdpMsidSemanticAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpMsidSemanticAttributeValue(SdpMsidSemanticAttributeValueContent content)
        : content_(std::move(content)) {}

    const SdpMsidSemanticAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kMsidSemantic; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return false; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    // Const, so the reference from GetContent stays valid and unchanged for the object's lifetime.
    const SdpMsidSemanticAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
