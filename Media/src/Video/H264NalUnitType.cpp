/*
 * Turns a NAL unit type into readable text for logs, using a table indexed by the numeric value
 * and a fallback that shows the number.
 */
#include "Media/Video/H264NalUnitType.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// The position is the type value, so order matters: entry 7 is the sequence parameter set and
// entry 28 is FU A. The 32 entries cover the whole five-bit type field.
constexpr const char* kNames[] = {
    "Unspecified (0)",
    "Coded slice of a non-IDR picture",
    "Coded slice data partition A",
    "Coded slice data partition B",
    "Coded slice data partition C",
    "Coded slice of an IDR picture",
    "Supplemental enhancement information (SEI)",
    "Sequence parameter set",
    "Picture parameter set",
    "Access unit delimiter",
    "End of sequence",
    "End of stream",
    "Filler data",
    "Sequence parameter set extension",
    "Prefix NAL unit",
    "Subset sequence parameter set",
    "Depth parameter set",
    "Reserved (17)",
    "Reserved (18)",
    "Coded slice of an auxiliary coded picture without partitioning",
    "Coded slice extension",
    "Coded slice extension for a depth view component or a 3D-AVC texture view component",
    "Reserved (22)",
    "Reserved (23)",
    "STAP A",
    "STAP B",
    "MTAP 16",
    "MTAP 24",
    "FU A",
    "FU B",
    "Unspecified (30)",
    "Unspecified (31)",
};

}  // namespace

std::ostream& operator<<(std::ostream& stream, H264NalUnitType type) {
    // Going through unsigned makes the fallback print a number, not a character, and lets one
    // comparison guard both ends of the table.
    const auto value = static_cast<unsigned>(type);
    if (value < sizeof(kNames) / sizeof(kNames[0])) {
        return stream << kNames[value];
    }
    return stream << "[Unknown tavrin::media::video::H264NalUnitType=" << value << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
