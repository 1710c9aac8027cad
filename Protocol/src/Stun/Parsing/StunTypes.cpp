#include "Protocol/Stun/Parsing/StunTypes.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const StunMappedAddressFamilyType& family) {
    switch (family) {
        case StunMappedAddressFamilyType::kIpV4:
            return stream << "kIpV4";
        case StunMappedAddressFamilyType::kIpV6:
            return stream << "kIpV6";
    }
    return stream << "[Unknown tavrin::protocol::stun::parsing::StunMappedAddressFamilyType="
                  << static_cast<unsigned>(family) << "]";
}

size_t IpAddressUnion::GetSize(StunMappedAddressFamilyType family) {
    switch (family) {
        case StunMappedAddressFamilyType::kIpV4:
            return 4;
        case StunMappedAddressFamilyType::kIpV6:
            return 16;
    }
    TAVRIN_FAIL("Unknown family [" << family << "]");
}

std::ostream& operator<<(std::ostream& stream, const StunMappedAddress& address) {
    // The address text is formed here rather than through the installed IP address factory, so that a
    // log line never depends on start-up order; the text is the same.
    const std::string text = StunUtilities::IpAddressToString(address.family, address.address);
    return stream << "StunMappedAddress[family=" << address.family << ", port=" << address.port
                  << ", address=" << (text.empty() ? "N/A" : text) << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
