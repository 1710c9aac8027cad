#pragma once

#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLING: 8 bytes, big-endian.
class StunIceControllingAttributeWriter final
    : public StunIntegerAttributeWriter<StunIceControllingAttribute, uint64_t,
                                        &StunIceControllingAttribute::GetTieBreakingNumber> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
