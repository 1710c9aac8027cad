#pragma once

#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Stun/Parsing/StunEmptyAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DONT-FRAGMENT: an empty value.
class TurnDontFragmentAttributeReader final : public StunEmptyAttributeReader<TurnDontFragmentAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
