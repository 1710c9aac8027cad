#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpMsidAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an msid line. The key is the identifier and the application data.
class SdpMsidAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpMsidAttributeValue(SdpMsidAttributeValueContent content) : content_(std::move(content)) {}

    const SdpMsidAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kMsid; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpMsidAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
