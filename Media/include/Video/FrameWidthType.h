#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// Whether a frame's width is in pixels or a fraction of the background's.
enum class FrameWidthType : uint8_t {
    Absolute = 0,
    Relative = 1,
};

// The value's name; "[Unknown tavrin::media::video::FrameWidthType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const FrameWidthType& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
