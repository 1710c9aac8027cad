#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pat {

// One PAT entry: a program and the PID of its program map table. The second word is kept as read or
// built, reserved bits included.
struct TableElement {
    uint16_t programNumber = 0;
    uint16_t reservedAndProgramMapPacketId = 0xE000;

    uint8_t GetReserved() const { return static_cast<uint8_t>(reservedAndProgramMapPacketId >> 13); }
    uint16_t GetProgramMapPacketId() const { return static_cast<uint16_t>(reservedAndProgramMapPacketId & 0x1FFF); }
};

}  // namespace pat
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
