#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// XOR-PEER-ADDRESS (RFC 5766, section 14.3): the peer's address as the relay sees it. Holds the plain address; the XOR
// encoding exists only on the wire (StunXorMappedAddressAttribute has the layout).
class TurnXorPeerAddressAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnXorPeerAddressAttribute";

    explicit TurnXorPeerAddressAttribute(const StunMappedAddress& mappedAddress) : mappedAddress_(mappedAddress) {}

    const StunMappedAddress& GetMappedAddress() const { return mappedAddress_; }

    // "TurnXorPeerAddressAttribute[StunMappedAddress" then the mapped address as it prints, "]".
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kXorPeerAddress; }
    // 8 for IPv4, 20 for IPv6; another family throws TavrinException.
    size_t GetSize() const override;

private:
    const StunMappedAddress mappedAddress_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
