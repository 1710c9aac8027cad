#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpToolAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of a tool line. The key is the class alone: a description holds one tool line.
class SdpToolAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpToolAttributeValue(SdpToolAttributeValueContent content) : content_(std::move(content)) {}

    const SdpToolAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kTool; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return false; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override { return 0; }

private:
    const SdpToolAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
