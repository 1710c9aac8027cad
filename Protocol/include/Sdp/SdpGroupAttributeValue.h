#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of a group line, such as BUNDLE 0 1. The key is the semantics and the set of tags, so
// the order of the tags does not matter.
class SdpGroupAttributeValue final : public ISdpAttributeValue {
public:
    SdpGroupAttributeValue(std::string&& semantic, std::vector<std::string>&& tags);

    const SdpGroupAttributeValueContent& GetContent() const { return content_; }

    // Fewer tags first; then the tag sets in ascending order, text by text.
    int CompareIdentificationTags(const SdpGroupAttributeValueContent& other) const;
    bool IsLess(const ISdpAttributeValue& other) const;

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kGroup; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return false; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    SdpGroupAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
