#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// FINGERPRINT (RFC 5389, section 15.5): the CRC-32 of the message before it XOR 0x5354554E, held in host order. Only
// carried here; computed and checked by the writer and StunMessage.
class StunFingerprintAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunFingerprintAttribute";

    explicit StunFingerprintAttribute(uint32_t fingerprint) : fingerprint_(fingerprint) {}

    uint32_t GetFingerprint() const { return fingerprint_; }

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kFingerprint; }
    size_t GetSize() const override { return 4; }

private:
    const uint32_t fingerprint_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
