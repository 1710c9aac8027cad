#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The size of a rendered video, in pixels.
struct Dimensions {
    uint64_t width = 0;
    uint64_t height = 0;
};

inline bool operator==(const Dimensions& left, const Dimensions& right) {
    return left.width == right.width && left.height == right.height;
}

inline bool operator!=(const Dimensions& left, const Dimensions& right) {
    return !(left == right);
}

inline std::ostream& operator<<(std::ostream& stream, const Dimensions& dimensions) {
    return stream << "Dimensions[width=" << dimensions.width << ", height=" << dimensions.height << "]";
}

}  // namespace kovra
}  // namespace tavrin
