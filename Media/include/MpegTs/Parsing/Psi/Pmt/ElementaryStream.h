#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

// The stream types of a PMT entry that the system knows; no other is accepted.
enum class ElementaryStream : uint8_t {
    kReservedUndefined = 0x00,
    kVp8 = 0x06,
    kAdtsAac = 0x0F,
    kH264 = 0x1B,
    kScte35 = 0x86,
    kOpus = 0x88,
};

bool IsKnownElementaryStream(uint8_t streamType);

std::ostream& operator<<(std::ostream& stream, const ElementaryStream& type);

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
