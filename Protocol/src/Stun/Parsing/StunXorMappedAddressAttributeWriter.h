#pragma once

#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Stun/Parsing/StunXorAddressAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-MAPPED-ADDRESS: the address XOR-encoded.
class StunXorMappedAddressAttributeWriter final : public StunXorAddressAttributeWriter<StunXorMappedAddressAttribute> {
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
