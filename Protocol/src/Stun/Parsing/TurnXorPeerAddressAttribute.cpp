#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void TurnXorPeerAddressAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[StunMappedAddress" << mappedAddress_ << "]";
}

size_t TurnXorPeerAddressAttribute::GetSize() const {
    return 4 + IpAddressUnion::GetSize(mappedAddress_.family);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
