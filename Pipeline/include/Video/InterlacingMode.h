/*
 * Tells whether a frame is progressive or, if interlaced, which field comes first, and prints that
 * as readable text.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace video {

// Field order of a video frame.
enum class InterlacingMode : uint8_t {
    kProgressive = 0,
    kInterlacedBottomFieldFirst = 1,
    kInterlacedTopFieldFirst = 2,
};

inline std::ostream& operator<<(std::ostream& stream, InterlacingMode value) {
    switch (value) {
        case InterlacingMode::kProgressive:
            return stream << "Progressive";
        case InterlacingMode::kInterlacedBottomFieldFirst:
            return stream << "Interlaced - bottom field first";
        case InterlacingMode::kInterlacedTopFieldFirst:
            return stream << "Interlaced - top field first";
    }
    // The switch has no default, which lets a compiler warn about an enumerator without a text; a
    // stray value such as 3 ends up here.
    return stream << "[Unknown tavrin::pipeline::video::InterlacingMode=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
