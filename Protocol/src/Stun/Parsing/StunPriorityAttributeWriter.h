#pragma once

#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// PRIORITY: 4 bytes, big-endian.
class StunPriorityAttributeWriter final
    : public StunIntegerAttributeWriter<StunPriorityAttribute, uint32_t, &StunPriorityAttribute::GetPriority> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
