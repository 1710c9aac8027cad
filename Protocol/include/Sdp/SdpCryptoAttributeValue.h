#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of a crypto line. The key is the tag. The printer writes the key and salt as "***".
class SdpCryptoAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpCryptoAttributeValue(SdpCryptoAttributeValueContent content);

    const SdpCryptoAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kCrypto; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpCryptoAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
