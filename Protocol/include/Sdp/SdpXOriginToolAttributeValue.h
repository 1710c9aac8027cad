/*
 * Holds the tool name and version of one x-origin-tool line, an attribute allowed in media
 * sections but not at session level. The content is moved in once and stays const, so a change
 * means building a new value.
 */
#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpXOriginToolAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-origin-tool line. The key is the name.
class SdpXOriginToolAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpXOriginToolAttributeValue(SdpXOriginToolAttributeValueContent content) : content_(std::move(content)) {}

    const SdpXOriginToolAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXOriginTool; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    // Has to agree with KeyHash: values that are equal here must hash alike, so change the two
    // together.
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    // Const, so the key cannot change under a container that has already hashed this value.
    const SdpXOriginToolAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
