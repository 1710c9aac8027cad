#pragma once

#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Stun/Parsing/StunTextAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USERNAME: the text's bytes.
class StunUsernameAttributeWriter final
    : public StunTextAttributeWriter<StunUsernameAttribute, &StunUsernameAttribute::GetUsername> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
