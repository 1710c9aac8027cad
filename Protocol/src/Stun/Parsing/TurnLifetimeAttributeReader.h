#pragma once

#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// LIFETIME: exactly 4 bytes.
class TurnLifetimeAttributeReader final : public StunIntegerAttributeReader<TurnLifetimeAttribute, uint32_t, true> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
