#pragma once

#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds a PLI to send; the sender and media SSRC are required.
class RtcpPictureLossIndicationPacketBuilder {
public:
    RtcpPictureLossIndicationPacketBuilder& WithSenderSsrc(const RtcpSenderSsrc& senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }
    RtcpPictureLossIndicationPacketBuilder& WithMediaSsrc(uint32_t mediaSsrc) {
        mediaSsrc_ = mediaSsrc;
        return *this;
    }
    // Throws when the sender or media SSRC is unset.
    std::shared_ptr<RtcpPictureLossIndicationPacket> Build() const;

private:
    std::optional<RtcpSenderSsrc> senderSsrc_;
    std::optional<uint32_t> mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
