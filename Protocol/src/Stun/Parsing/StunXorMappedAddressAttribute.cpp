#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunXorMappedAddressAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[StunMappedAddress" << mappedAddress_ << "]";
}

size_t StunXorMappedAddressAttribute::GetSize() const {
    return 4 + IpAddressUnion::GetSize(mappedAddress_.family);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
