#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// The five bytes after a section's table header.
struct TableSyntaxSection {
    // The transport stream id of a PAT, the program number of a PMT.
    uint16_t tableIdExtension = 0;
    // Bits 7-6 reserved (both 1), 5-1 version number, 0 current/next indicator.
    uint8_t versionByte = 0xC1;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;

    uint8_t GetVersionNumber() const { return static_cast<uint8_t>((versionByte >> 1) & 0x1F); }
    bool GetCurrentNextIndicator() const { return (versionByte & 1) != 0; }
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
