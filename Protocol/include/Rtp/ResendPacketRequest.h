#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// One packet of MediaSsrc, by extended packet identifier, to be sent again.
struct ResendPacketRequest {
    uint32_t SenderSsrc = 0;
    uint32_t MediaSsrc = 0;
    uint64_t PacketIdentifier = 0;
};

inline bool operator==(const ResendPacketRequest& a, const ResendPacketRequest& b) {
    return a.SenderSsrc == b.SenderSsrc && a.MediaSsrc == b.MediaSsrc && a.PacketIdentifier == b.PacketIdentifier;
}

inline std::ostream& operator<<(std::ostream& stream, const ResendPacketRequest& request) {
    return stream << "ResendPacketRequest[SenderSsrc=" << request.SenderSsrc << ", MediaSsrc=" << request.MediaSsrc
                  << ", PacketIdentifier=" << request.PacketIdentifier << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
