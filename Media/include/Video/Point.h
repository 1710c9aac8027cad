#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// A position in pixels of the luma plane, origin at the top-left corner.
struct Point {
    static const Point kZero;

    int64_t x = 0;
    int64_t y = 0;
};

inline constexpr Point Point::kZero{0, 0};

inline bool operator==(const Point& left, const Point& right) {
    return left.x == right.x && left.y == right.y;
}

inline bool operator!=(const Point& left, const Point& right) {
    return !(left == right);
}

inline std::ostream& operator<<(std::ostream& stream, const Point& point) {
    return stream << "(" << point.x << ", " << point.y << ")";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
