#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-MAPPED-ADDRESS (RFC 5389, section 15.2): the reflexive address of the request's sender. On the
// wire, and likewise for XOR-PEER-ADDRESS and XOR-RELAYED-ADDRESS:
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |x x x x x x x x|    Family     |         X-Port                |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                X-Address (Variable)
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// X-Port is the port XOR the cookie's top 16 bits; an IPv4 X-Address is the address XOR the cookie,
// an IPv6 one the address XOR the cookie followed by the transaction id. The first byte must be 0
// here (the family is read as 16 bits, 1 or 2). The attribute holds the plain address.
class StunXorMappedAddressAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunXorMappedAddressAttribute";

    explicit StunXorMappedAddressAttribute(const StunMappedAddress& mappedAddress) : mappedAddress_(mappedAddress) {}

    const StunMappedAddress& GetMappedAddress() const { return mappedAddress_; }

    // "StunXorMappedAddressAttribute[StunMappedAddress" then the mapped address as it prints, "]".
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kXorMappedAddress; }
    // 8 for IPv4, 20 for IPv6; another family throws TavrinException.
    size_t GetSize() const override;

private:
    const StunMappedAddress mappedAddress_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
