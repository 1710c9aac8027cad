#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// MESSAGE-INTEGRITY (RFC 5389, section 15.4): the 20-byte HMAC-SHA1 of the message, in wire order.
// Only carried here; computed by the writer and checked by StunMessage::VerifyIntegrity.
class StunMessageIntegrityAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunMessageIntegrityAttribute";
    static constexpr size_t kSize = 20;

    explicit StunMessageIntegrityAttribute(const std::array<uint8_t, kSize>& messageIntegrity)
        : messageIntegrity_(messageIntegrity) {}

    const std::array<uint8_t, kSize>& GetMessageIntegrity() const { return messageIntegrity_; }

    // "StunMessageIntegrityAttribute[Md5=" and the 20 bytes in hexadecimal, "]".
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kMessageIntegrity; }
    size_t GetSize() const override { return kSize; }

private:
    const std::array<uint8_t, kSize> messageIntegrity_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
