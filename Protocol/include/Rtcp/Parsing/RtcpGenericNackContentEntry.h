#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One entry of a generic NACK (RFC 4585 section 6.2.1): a lost sequence number and a mask of the
// 16 following ones, bit i meaning PacketId + i + 1 (modulo 65536) is lost too.
struct RtcpGenericNackContentEntry {
    uint16_t packetId = 0;
    uint16_t bitmaskOfFollowingLostPackets = 0;

    // PacketId, then the identifier of every set bit, lowest bit first (1 to 17 in all).
    std::vector<uint16_t> GetPacketAllNackPacketIds() const {
        std::vector<uint16_t> ids{packetId};
        for (unsigned bit = 0; bit < 16 && (bitmaskOfFollowingLostPackets >> bit) != 0; ++bit) {
            if ((bitmaskOfFollowingLostPackets >> bit) & 1u) {
                ids.push_back(static_cast<uint16_t>(packetId + bit + 1));
            }
        }
        return ids;
    }
};

inline bool operator==(const RtcpGenericNackContentEntry& a, const RtcpGenericNackContentEntry& b) {
    return a.packetId == b.packetId && a.bitmaskOfFollowingLostPackets == b.bitmaskOfFollowingLostPackets;
}

inline std::ostream& operator<<(std::ostream& stream, const RtcpGenericNackContentEntry& entry) {
    return stream << "RtcpGenericNackContentEntry[PacketId=" << entry.packetId
                  << ", BitmaskOfFollowingLostPackets=" << entry.bitmaskOfFollowingLostPackets << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
