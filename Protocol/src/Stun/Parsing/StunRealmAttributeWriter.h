#pragma once

#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Stun/Parsing/StunTextAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REALM: the text's bytes.
class StunRealmAttributeWriter final
    : public StunTextAttributeWriter<StunRealmAttribute, &StunRealmAttribute::GetRealm> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
