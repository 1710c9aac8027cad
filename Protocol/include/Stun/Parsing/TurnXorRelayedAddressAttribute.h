#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-RELAYED-ADDRESS (RFC 5766, section 14.5): the address the relay allocated. Holds the plain address; the XOR
// encoding exists only on the wire (StunXorMappedAddressAttribute has the layout).
class TurnXorRelayedAddressAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnXorRelayedAddressAttribute";

    explicit TurnXorRelayedAddressAttribute(const StunMappedAddress& mappedAddress) : mappedAddress_(mappedAddress) {}

    const StunMappedAddress& GetMappedAddress() const { return mappedAddress_; }

    // "TurnXorRelayedAddressAttribute[StunMappedAddress" then the mapped address as it prints, "]".
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kXorRelayedAddress; }
    // 8 for IPv4, 20 for IPv6; another family throws TavrinException.
    size_t GetSize() const override;

private:
    const StunMappedAddress mappedAddress_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
