#pragma once

#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLING: exactly 8 bytes.
class StunIceControllingAttributeReader final
    : public StunIntegerAttributeReader<StunIceControllingAttribute, uint64_t, false> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
