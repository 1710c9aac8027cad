#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLED (RFC 5245, section 19.1): the sender's 64-bit tie-breaker, held in host order.
class StunIceControlledAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunIceControlledAttribute";

    explicit StunIceControlledAttribute(uint64_t tieBreakingNumber) : tieBreakingNumber_(tieBreakingNumber) {}

    uint64_t GetTieBreakingNumber() const { return tieBreakingNumber_; }

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kIceControlled; }
    size_t GetSize() const override { return 8; }

private:
    const uint64_t tieBreakingNumber_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
