#pragma once

#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Stun/Parsing/StunTextAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// NONCE: any byte string.
class StunNonceAttributeReader final : public StunTextAttributeReader<StunNonceAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
