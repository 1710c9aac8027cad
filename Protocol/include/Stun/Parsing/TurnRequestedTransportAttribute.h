#pragma once

#include "Common/Network/ProtocolType.h"
#include "Common/System/Uint24_t.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/ProtocolType.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REQUESTED-TRANSPORT (RFC 5766, section 14.7): the transport of the allocation asked for.
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |    Protocol   |                    RFFU                       |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// RFFU is kept as read, zero or not.
class TurnRequestedTransportAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnRequestedTransportAttribute";

    TurnRequestedTransportAttribute(ProtocolType protocol, system::Uint24_t rffu) : protocol_(protocol), rffu_(rffu) {}

    // The network layer's protocol of an allocation: kUdp gives udp; any other value throws TavrinException.
    static network::ProtocolType ConvertProtocolType(const ProtocolType& protocol);

    ProtocolType GetProtocol() const { return protocol_; }
    system::Uint24_t GetRffu() const { return rffu_; }

    // "TurnRequestedTransportAttribute[protocol=kUdp, rffu=0]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kRequestedTransport; }
    size_t GetSize() const override { return 4; }

private:
    const ProtocolType protocol_;
    const system::Uint24_t rffu_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
