#pragma once

#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-RELAYED-ADDRESS: an XOR-encoded address of 8 (IPv4) or 20 (IPv6) bytes.
class TurnXorRelayedAddressAttributeReader final
    : public StunXorAddressAttributeReader<TurnXorRelayedAddressAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
