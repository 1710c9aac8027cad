#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// The top-left corner of a picture inside a larger frame, in pixels; either may be negative.
struct AbsoluteOffset {
    int32_t x = 0;
    int32_t y = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const AbsoluteOffset& offset) {
    return stream << "AbsoluteOffset[x=" << offset.x << ", y=" << offset.y << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
