#pragma once

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// An offset in fractions of the free space (the background's size minus the frame's) in each direction.
struct RelativeOffset {
    float x = 0.0f;
    float y = 0.0f;
};

inline std::ostream& operator<<(std::ostream& stream, const RelativeOffset& offset) {
    return stream << "RelativeOffset[x=" << offset.x << ", y=" << offset.y << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
