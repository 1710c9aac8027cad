#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DONT-FRAGMENT (RFC 5766, section 14.8): asks the relay to set DF on the relayed datagram; no value.
class TurnDontFragmentAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnDontFragmentAttribute";

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kDontFragment; }
    size_t GetSize() const override { return 0; }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
