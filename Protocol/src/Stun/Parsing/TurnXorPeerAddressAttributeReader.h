#pragma once

#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-PEER-ADDRESS: an XOR-encoded address of 8 (IPv4) or 20 (IPv6) bytes.
class TurnXorPeerAddressAttributeReader final : public StunXorAddressAttributeReader<TurnXorPeerAddressAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
