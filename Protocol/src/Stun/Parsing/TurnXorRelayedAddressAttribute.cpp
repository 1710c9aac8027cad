#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void TurnXorRelayedAddressAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[StunMappedAddress" << mappedAddress_ << "]";
}

size_t TurnXorRelayedAddressAttribute::GetSize() const {
    return 4 + IpAddressUnion::GetSize(mappedAddress_.family);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
