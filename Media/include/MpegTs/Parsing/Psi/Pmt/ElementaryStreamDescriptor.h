#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

// One elementary stream entry of a PMT (5 bytes on the wire); its stream-level descriptors are
// skipped on reading and never kept.
struct ElementaryStreamDescriptor {
    static constexpr size_t kSize = 5;

    ElementaryStream elementaryStream = ElementaryStream::kReservedUndefined;
    // Bits 15-13 reserved (7), 12-0 the elementary PID.
    uint16_t reservedAndPacketId = 0xE000;
    // Bits 15-12 reserved (15), 11-10 unused (0), 9-0 the ES info length.
    uint16_t lengthReservedAndElementaryStreamInfoLength = 0xF000;

    uint16_t GetPacketId() const { return static_cast<uint16_t>(reservedAndPacketId & 0x1FFF); }
    uint16_t GetElementaryStreamInfoLength() const {
        return static_cast<uint16_t>(lengthReservedAndElementaryStreamInfoLength & 0x3FF);
    }
};

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
