#pragma once

#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// PRIORITY: exactly 4 bytes.
class StunPriorityAttributeReader final : public StunIntegerAttributeReader<StunPriorityAttribute, uint32_t, true> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
