#pragma once

#include "Protocol/Rtcp/Parsing/RtcpPayloadType.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The RTCP common header (RFC 3550 section 6.4.1), the first octet kept whole:
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |V=2|P|  count  |      PT       |             length            |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                     SSRC of the sender                        |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// The length is the packet's size in 32-bit words minus one.
struct RtcpHeader {
    static constexpr size_t kLength = 4;
    static constexpr uint8_t kVersion = 2;

    uint8_t firstByte = kVersion << 6;
    RtcpPayloadType payloadType = RtcpPayloadType::kReceiverReport;
    uint16_t length = 0;

    uint8_t GetVersion() const { return firstByte >> 6; }
    bool HasPadding() const { return (firstByte & 0x20) != 0; }
    uint8_t GetPacketTypeSpecificInformation() const { return firstByte & 0x1f; }
    // Bytes on the wire that the length field claims.
    size_t GetPacketLength() const { return 4 * (static_cast<size_t>(length) + 1); }
};

std::ostream& operator<<(std::ostream& stream, const RtcpHeader& header);

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
