/*
 * Defines the mute verdicts a MuteDetectionFilter can hold and how they print.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

enum class MuteDetectionFilterState : uint8_t {
    // A new filter holds this until it first decides.
    kInitial = 0,
    kMuted = 1,
    kUnmuted = 2,
};

inline std::ostream& operator<<(std::ostream& stream, MuteDetectionFilterState value) {
    switch (value) {
        case MuteDetectionFilterState::kInitial:
            return stream << "Initial";
        case MuteDetectionFilterState::kMuted:
            return stream << "Muted";
        case MuteDetectionFilterState::kUnmuted:
            return stream << "Unmuted";
    }
    // Without the cast, a uint8_t would stream as a character; a stray 3 prints as "=3]".
    return stream << "[Unknown tavrin::media::MuteDetectionFilterState=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
