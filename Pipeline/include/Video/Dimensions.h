/*
 * Holds a picture size as a plain value that can be compared and printed.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace video {

// Width and height in pixels.
struct Dimensions {
    // Zero by default, so a size left unset equals another unset one.
    uint64_t width = 0;
    uint64_t height = 0;

    bool operator==(const Dimensions& other) const { return width == other.width && height == other.height; }
    // Built on operator== so that the two can't disagree.
    bool operator!=(const Dimensions& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& stream, const Dimensions& dimensions) {
    return stream << "Dimensions[width=" << dimensions.width << ", height=" << dimensions.height << "]";
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
