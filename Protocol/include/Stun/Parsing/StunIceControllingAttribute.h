#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLING (RFC 5245, section 19.1): the sender's 64-bit tie-breaker, held in host order.
class StunIceControllingAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunIceControllingAttribute";

    explicit StunIceControllingAttribute(uint64_t tieBreakingNumber) : tieBreakingNumber_(tieBreakingNumber) {}

    uint64_t GetTieBreakingNumber() const { return tieBreakingNumber_; }

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kIceControlling; }
    size_t GetSize() const override { return 8; }

private:
    const uint64_t tieBreakingNumber_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
