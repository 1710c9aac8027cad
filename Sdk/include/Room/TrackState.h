#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace room {

// Whether a member's audio or video track is on, off or gone. The numbers are the backend's.
enum class TrackState : int32_t {
    TrackEnabled = 0,
    TrackDisabled = 1,
    TrackEnded = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const TrackState& value) {
    switch (value) {
        case TrackState::TrackEnabled:
            return stream << "TrackEnabled";
        case TrackState::TrackDisabled:
            return stream << "TrackDisabled";
        case TrackState::TrackEnded:
            return stream << "TrackEnded";
    }
    return stream;
}

}  // namespace room
}  // namespace tavrin
