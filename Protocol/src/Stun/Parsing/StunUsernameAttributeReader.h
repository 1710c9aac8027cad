#pragma once

#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Stun/Parsing/StunTextAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USERNAME: any byte string.
class StunUsernameAttributeReader final : public StunTextAttributeReader<StunUsernameAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
