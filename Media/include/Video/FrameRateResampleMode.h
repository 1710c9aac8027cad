#pragma once

#include <cstdint>
#include <iosfwd>

namespace tavrin {
namespace media {
namespace video {

// Which frame-rate conversion an encoding chain may apply.
enum class FrameRateResampleMode : uint8_t {
    none = 0,
    upsample = 1,
    downsample = 2,
    resample = 3,
};

std::ostream& operator<<(std::ostream& stream, FrameRateResampleMode mode);

}  // namespace video
}  // namespace media
}  // namespace tavrin
