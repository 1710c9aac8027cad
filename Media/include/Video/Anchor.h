#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// Where a picture is pinned inside a larger frame: a column (left, center, right) and a row (top,
// middle, bottom).
enum class Anchor : uint8_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// The value's name; "[Unknown tavrin::media::video::Anchor=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const Anchor& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
