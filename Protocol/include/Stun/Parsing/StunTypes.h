#pragma once

#include "Common/System/CheckedEnumTryCastImpl.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The address family of an XOR-encoded address attribute.
enum class StunMappedAddressFamilyType : uint16_t {
    kIpV4 = 1,
    kIpV6 = 2,
};

using StunMappedAddressFamilyTypeCast =
    system::CheckedEnumTryCastImpl<StunMappedAddressFamilyType, uint16_t, StunMappedAddressFamilyType::kIpV4,
                                   StunMappedAddressFamilyType::kIpV6>;

std::ostream& operator<<(std::ostream& stream, const StunMappedAddressFamilyType& family);

// An IP address of either family; the family kept beside it says which member holds it.
union IpAddressUnion {
    // The address length on the wire: 4 or 16; any other family throws TavrinException.
    static size_t GetSize(StunMappedAddressFamilyType family);

    // The 16 bytes of an IPv6 address in network order.
    std::array<uint8_t, 16> ipV6;
    // An IPv4 address as a number: the first octet of the dotted form is the most significant byte.
    uint32_t ipV4;
};

// A transport address as the application sees it: never XOR-encoded (that exists only on the wire).
struct StunMappedAddress {
    StunMappedAddressFamilyType family = StunMappedAddressFamilyType::kIpV4;
    uint16_t port = 0;
    IpAddressUnion address{};
};

// "StunMappedAddress[family=kIpV4, port=32853, address=192.0.2.1]".
std::ostream& operator<<(std::ostream& stream, const StunMappedAddress& address);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
