#pragma once

#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-MAPPED-ADDRESS: an XOR-encoded address of 8 (IPv4) or 20 (IPv6) bytes.
class StunXorMappedAddressAttributeReader final : public StunXorAddressAttributeReader<StunXorMappedAddressAttribute> {
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
