#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// The 48 bits of a PCR as on the wire: bits 32-1 of the 33-bit base, then a word of the base's lowest
// bit (15), six reserved ones (14-9) and the 9-bit extension.
struct ProgramClockReference {
    uint32_t baseUpperBits = 0;
    uint16_t lowerWord = 0x7E00;

    // The 33-bit base in 90 kHz units.
    uint64_t GetBase() const { return (static_cast<uint64_t>(baseUpperBits) << 1) | (lowerWord >> 15); }
    uint8_t GetReserved() const { return static_cast<uint8_t>((lowerWord >> 9) & 0x3F); }
    uint16_t GetExtension() const { return static_cast<uint16_t>(lowerWord & 0x1FF); }
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
