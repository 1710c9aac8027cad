#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// How video is fitted into a render surface.
enum class AspectRatioMode : int32_t {
    Automatic = 0,
    Fill = 1,
    Letterbox = 2,
};

// The value's name; "[Unknown tavrin::media::video::AspectRatioMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const AspectRatioMode& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
