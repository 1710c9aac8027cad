#pragma once

#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds a NACK from lost packet identifiers (sequence numbers extended past their 16-bit wrap),
// added in strictly ascending order; identifiers within 16 of an entry's base share its mask.
class RtcpGenericNackPacketBuilder {
public:
    RtcpGenericNackPacketBuilder& WithSenderSsrc(const RtcpSenderSsrc& senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }
    RtcpGenericNackPacketBuilder& WithMediaSsrc(uint32_t mediaSsrc) {
        mediaSsrc_ = mediaSsrc;
        return *this;
    }
    // One not above the last added is reported and dropped.
    RtcpGenericNackPacketBuilder& AddPacketIdentifier(uint64_t packetIdentifier);
    // Throws when the sender or media SSRC is unset.
    std::shared_ptr<RtcpGenericNackPacket> Build() const;

private:
    std::optional<RtcpSenderSsrc> senderSsrc_;
    std::optional<uint32_t> mediaSsrc_;
    std::vector<uint64_t> packetIdentifiers_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
