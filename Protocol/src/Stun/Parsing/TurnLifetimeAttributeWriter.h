#pragma once

#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// LIFETIME: 4 bytes, big-endian.
class TurnLifetimeAttributeWriter final
    : public StunIntegerAttributeWriter<TurnLifetimeAttribute, uint32_t, &TurnLifetimeAttribute::GetLifetime> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
