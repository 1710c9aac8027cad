#pragma once

#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Stun/Parsing/StunEmptyAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DONT-FRAGMENT: no value.
class TurnDontFragmentAttributeWriter final : public StunEmptyAttributeWriter<TurnDontFragmentAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
