#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The 10-byte header bit string of a media packet, laid out like the start of the FEC header:
// RTP byte 0 (V, P, X, CC), RTP byte 1 (M, PT), sequence number, time stamp, media data length.
// The XOR of an FEC header with the bit strings of all but one protected packet is the missing one's.
struct HeaderRecoveryBitStream {
    static constexpr size_t kSize = 10;

    bool GetPadding() const { return (flags & 0x20) != 0; }
    bool GetExtension() const { return (flags & 0x10) != 0; }
    uint8_t GetCsrcCount() const { return flags & 0x0f; }
    bool GetMarker() const { return (markerAndPayloadType & 0x80) != 0; }
    uint8_t GetPayloadType() const { return markerAndPayloadType & 0x7f; }

    uint8_t flags = 0;
    uint8_t markerAndPayloadType = 0;
    // Never recovered: the missing packet's number comes from its mask position.
    uint16_t sequenceNumber = 0;
    uint32_t timestamp = 0;
    uint16_t bufferLength = 0;
};

std::ostream& operator<<(std::ostream& stream, const HeaderRecoveryBitStream& bits);

// Reads the 10 bytes given; the caller always holds exactly that many.
class HeaderRecoveryBitStreamReader {
public:
    static HeaderRecoveryBitStream Read(const uint8_t (&bytes)[HeaderRecoveryBitStream::kSize]);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
