#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Whether a media stream has ended, and who ended it.
enum class StreamEndedState : int32_t {
    NotEnded = 0,
    EndedByPlatform = 1,
    EndedByStop = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const StreamEndedState& state) {
    switch (state) {
        case StreamEndedState::NotEnded:
            return stream << "NotEnded";
        case StreamEndedState::EndedByPlatform:
            return stream << "EndedByPlatform";
        case StreamEndedState::EndedByStop:
            return stream << "EndedByStop";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
