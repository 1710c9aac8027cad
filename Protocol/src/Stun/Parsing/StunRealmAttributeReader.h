#pragma once

#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Stun/Parsing/StunTextAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REALM: any byte string.
class StunRealmAttributeReader final : public StunTextAttributeReader<StunRealmAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
