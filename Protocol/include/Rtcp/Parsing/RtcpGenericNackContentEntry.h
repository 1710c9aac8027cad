#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One entry of a generic NACK (RFC 4585 section 6.2.1): a lost sequence number and a mask of the
// 16 following ones, bit i meaning PacketId + i + 1 (modulo 65536) is lost too.
struct RtcpGenericNackContentEntry {
    uint16_t packetId = 0;
    uint16_t bitmaskOfFollowingLostPackets = 0;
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
