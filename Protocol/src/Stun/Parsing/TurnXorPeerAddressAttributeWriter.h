#pragma once

#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-PEER-ADDRESS: the address XOR-encoded.
class TurnXorPeerAddressAttributeWriter final : public StunXorAddressAttributeWriter<TurnXorPeerAddressAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
