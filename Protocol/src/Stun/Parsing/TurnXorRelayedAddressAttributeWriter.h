#pragma once

#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-RELAYED-ADDRESS: the address XOR-encoded.
class TurnXorRelayedAddressAttributeWriter final
    : public StunXorAddressAttributeWriter<TurnXorRelayedAddressAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
