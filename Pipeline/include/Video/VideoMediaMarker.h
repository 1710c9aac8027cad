/*
 * Classifies a video payload by a single marker and prints the marker's name.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace video {

// Marks of a video payload.
enum class VideoMediaMarker : uint8_t {
    // The values are alternatives, not bits to combine: 1 | 2 gives 3, which matches no case below
    // and prints as unknown.
    kNone = 0,
    kKeyFrame = 1,
    kFirstPayloadInAccessUnit = 2,
};

inline std::ostream& operator<<(std::ostream& stream, VideoMediaMarker value) {
    switch (value) {
        case VideoMediaMarker::kNone:
            return stream << "None";
        case VideoMediaMarker::kKeyFrame:
            return stream << "KeyFrame";
        case VideoMediaMarker::kFirstPayloadInAccessUnit:
            return stream << "FirstPayloadInAccessUnit";
    }
    return stream << "[Unknown tavrin::pipeline::video::VideoMediaMarker=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
