#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

// The two PTS_DTS_flags bits of a PES header's second optional byte (ISO/IEC 13818-1 2.4.3.7).
enum class PtsDtsIndicator : uint8_t {
    kNoPtsOrDts = 0,
    kForbidden = 1,
    kOnlyPts = 2,
    kPtsAndDts = 3,
};

std::ostream& operator<<(std::ostream& stream, const PtsDtsIndicator& indicator);

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
