#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValueContent.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of a fingerprint line. The key is the hash function and the fingerprint, its hex digits
// without regard to case (RFC 8122): a level may carry several fingerprints.
class SdpFingerprintAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpFingerprintAttributeValue(SdpFingerprintAttributeValueContent content) : content_(std::move(content)) {}

    const SdpFingerprintAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kFingerprint; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpFingerprintAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
