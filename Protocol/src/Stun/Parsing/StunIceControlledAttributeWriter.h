#pragma once

#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ICE-CONTROLLED: 8 bytes, big-endian.
class StunIceControlledAttributeWriter final
    : public StunIntegerAttributeWriter<StunIceControlledAttribute, uint64_t,
                                        &StunIceControlledAttribute::GetTieBreakingNumber> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
