#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Bit 63 stands for the sequence-number base, bit 63 - i for base + i; the 16-bit and 48-bit masks
// on the wire are its top 16 or 48 bits.
using FecLevel0HeaderMask = uint64_t;

// The ULPFEC header with its level-0 header (RFC 5109 sections 7.3 and 7.4):
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |E|L|P|X|  CC   |M| PT recovery |            SN base            |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                          TS recovery                          |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |        length recovery        |       Protection Length       |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |             mask              |  mask cont. (present only when L = 1)
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
struct FecPacketHeader {
    static constexpr size_t kFecHeaderSize = 10;
    static constexpr size_t kShortLevel0HeaderSize = 4;
    static constexpr size_t kLongLevel0HeaderSize = 8;
    static constexpr uint8_t kExtensionBit = 0x80;
    static constexpr uint8_t kLongMaskBit = 0x40;

    bool HasLongMask() const { return (flags & kLongMaskBit) != 0; }
    // FEC header plus level-0 header: 14 or 18 bytes.
    size_t GetSizeWithLevel0Header() const {
        return kFecHeaderSize + (HasLongMask() ? kLongLevel0HeaderSize : kShortLevel0HeaderSize);
    }

    uint8_t flags = 0;
    uint8_t markerAndPayloadTypeRecovery = 0;
    uint16_t sequenceNumberBase = 0;
    uint32_t timestampRecovery = 0;
    uint16_t lengthRecovery = 0;
    uint16_t protectionLength = 0;
    FecLevel0HeaderMask mask = 0;
    // The base widened to the 64-bit sequence numbers of pipeline payloads.
    uint64_t rolloverSequenceNumberBase = 0;
};

std::ostream& operator<<(std::ostream& stream, const FecPacketHeader& header);

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
