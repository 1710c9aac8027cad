#pragma once

#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLED: exactly 8 bytes.
class StunIceControlledAttributeReader final
    : public StunIntegerAttributeReader<StunIceControlledAttribute, uint64_t, false> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
