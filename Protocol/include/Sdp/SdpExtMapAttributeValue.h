#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an extmap line. The key is the number alone.
class SdpExtMapAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpExtMapAttributeValue(const SdpExtMapAttributeValueContent& content);
    // A read's content moves in once.
    explicit SdpExtMapAttributeValue(SdpExtMapAttributeValueContent&& content);

    const SdpExtMapAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kExtMap; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpExtMapAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
