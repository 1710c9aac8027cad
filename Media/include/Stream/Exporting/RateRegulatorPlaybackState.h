#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// What a rate regulator does with the payloads it holds: keeps them (stopped), releases them
// (playing), or drops them and forgets its time line (reset).
enum class RateRegulatorPlaybackState : uint8_t {
    kStopped = 0,
    kPlaying = 1,
    kReset = 2,
};

inline std::ostream& operator<<(std::ostream& stream, RateRegulatorPlaybackState value) {
    switch (value) {
        case RateRegulatorPlaybackState::kStopped:
            return stream << "stopped";
        case RateRegulatorPlaybackState::kPlaying:
            return stream << "playing";
        case RateRegulatorPlaybackState::kReset:
            return stream << "reset";
    }
    return stream << "[Unknown tavrin::media::stream::exporting::RateRegulatorPlaybackState="
                  << static_cast<int64_t>(value) << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
