#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// LIFETIME (RFC 5766, section 14.2): the allocation's lifetime in seconds, held in host order.
class TurnLifetimeAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnLifetimeAttribute";

    explicit TurnLifetimeAttribute(uint32_t lifetime) : lifetime_(lifetime) {}

    uint32_t GetLifetime() const { return lifetime_; }

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kLifetime; }
    size_t GetSize() const override { return 4; }

private:
    const uint32_t lifetime_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
