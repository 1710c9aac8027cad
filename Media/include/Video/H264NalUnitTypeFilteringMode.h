#pragma once

#include <cstdint>
#include <iosfwd>

namespace tavrin {
namespace media {
namespace video {

// Whether the types of an H.264 NAL unit type filter are the ones let through or the ones dropped.
enum class H264NalUnitTypeFilteringMode : uint8_t {
    kWhitelist = 0,
    kBlacklist = 1,
};

std::ostream& operator<<(std::ostream& stream, H264NalUnitTypeFilteringMode mode);

}  // namespace video
}  // namespace media
}  // namespace tavrin
