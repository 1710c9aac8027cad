#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

// The 5-byte PTS of a PES header (ISO/IEC 13818-1 2.4.3.7), three parts as read in network byte order:
//
//   byte 0        bytes 1-2                  bytes 3-4
//   pppp ttt 1    ttttttttttttttt 1          ttttttttttttttt 1
//   prefix 32..30 29..15            marker   14..0             marker
struct PresentationTimestamp {
    static constexpr size_t kSize = 5;

    struct FirstBits {
        uint8_t value = 0x21;

        uint8_t GetPrefix() const { return static_cast<uint8_t>(value >> 4); }
        uint8_t GetTimeStampBits32To30() const { return static_cast<uint8_t>((value >> 1) & 0x7); }
        uint8_t GetDelimiterBit() const { return static_cast<uint8_t>(value & 1); }
    };
    struct SecondAndThirdBits {
        uint16_t value = 1;

        uint16_t GetTimeStampBits29To15() const { return static_cast<uint16_t>(value >> 1); }
        uint8_t GetDelimiterBit() const { return static_cast<uint8_t>(value & 1); }
    };
    struct FourthAndFifthBits {
        uint16_t value = 1;

        uint16_t GetTimeStampBits14To0() const { return static_cast<uint16_t>(value >> 1); }
        uint8_t GetDelimiterBit() const { return static_cast<uint8_t>(value & 1); }
    };

    FirstBits firstBits;
    SecondAndThirdBits secondAndThirdBits;
    FourthAndFifthBits fourthAndFifthBits;

    // The 33-bit value in 90 kHz ticks.
    uint64_t GetValue() const {
        return (static_cast<uint64_t>(firstBits.GetTimeStampBits32To30()) << 30) |
               (static_cast<uint64_t>(secondAndThirdBits.GetTimeStampBits29To15()) << 15) |
               fourthAndFifthBits.GetTimeStampBits14To0();
    }
};

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
