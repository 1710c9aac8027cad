#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// The 4-byte header of a transport packet (ISO/IEC 13818-1 2.4.3.2).
struct PacketHeader {
    uint8_t syncByte = 0;
    bool transportErrorIndicator = false;
    bool payloadUnitStartIndicator = false;
    bool transportPriority = false;
    uint16_t packetId = 0;
    uint8_t transportScramblingControl = 0;
    // Bit 1 (value 2): an adaptation field follows the header; bit 0: a payload is present.
    uint8_t adaptationFieldControl = 0;
    uint8_t continuityCounter = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
