#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// How close a render pipeline's presentation is to running dry.
enum class MediaStreamStallState : uint32_t {
    kNotStalled = 0,
    kAlmostLateNotStalled = 1,
    kLateNotStalled = 2,
    kLikelyToStall = 3,
    kStalled = 4,
};

inline std::ostream& operator<<(std::ostream& stream, MediaStreamStallState value) {
    switch (value) {
        case MediaStreamStallState::kNotStalled:
            return stream << "NotStalled";
        case MediaStreamStallState::kAlmostLateNotStalled:
            return stream << "AlmostLateNotStalled";
        case MediaStreamStallState::kLateNotStalled:
            return stream << "LateNotStalled";
        case MediaStreamStallState::kLikelyToStall:
            return stream << "LikelyToStall";
        case MediaStreamStallState::kStalled:
            return stream << "Stalled";
    }
    return stream << "[Unknown tavrin::media::MediaStreamStallState=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
