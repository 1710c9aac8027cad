#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The fixed RTP header (RFC 3550 section 5.1):
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |V=2|P|X|  CC   |M|     PT      |       sequence number         |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                           timestamp                           |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |           synchronization source (SSRC) identifier            |
//   +=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+=+
//
// The first two bytes are kept as read. The writer derives P, X and CC from what it writes.
struct RtpHeader {
    static constexpr size_t kLength = 12;
    static constexpr uint8_t kVersion = 2;

    uint8_t firstByte = kVersion << 6;
    uint8_t secondByte = 0;
    uint16_t sequenceNumber = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;

    uint8_t GetVersion() const { return firstByte >> 6; }
    bool HasPadding() const { return (firstByte & 0x20) != 0; }
    bool HasExtension() const { return (firstByte & 0x10) != 0; }
    uint8_t GetCsrcCount() const { return firstByte & 0x0f; }
    bool GetMarker() const { return (secondByte & 0x80) != 0; }
    uint8_t GetPayloadType() const { return secondByte & 0x7f; }
};

std::ostream& operator<<(std::ostream& stream, const RtpHeader& header);

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
