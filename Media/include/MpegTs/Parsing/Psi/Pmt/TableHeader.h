#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

// The 4-byte PMT header after the syntax section, both words kept as read or built.
struct TableHeader {
    // Bits 15-13 reserved (7), 12-0 the PCR PID.
    uint16_t reservedAndPcrSynchronizationPacketId = 0xE000;
    // Bits 15-12 reserved (15), 11-10 unused (0), 9-0 the program info length.
    uint16_t lengthReservedAndProgramInfoLength = 0xF000;

    uint16_t GetPcrSynchronizationPacketId() const {
        return static_cast<uint16_t>(reservedAndPcrSynchronizationPacketId & 0x1FFF);
    }
    uint16_t GetProgramInfoLength() const { return static_cast<uint16_t>(lengthReservedAndProgramInfoLength & 0x3FF); }
};

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
