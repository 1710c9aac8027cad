#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Whether echo cancellation runs on captured or rendered audio.
enum class AudioEchoCancelationMode : int32_t {
    Automatic = 0,
    On = 1,
    Off = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const AudioEchoCancelationMode& mode) {
    switch (mode) {
        case AudioEchoCancelationMode::Automatic:
            return stream << "Automatic";
        case AudioEchoCancelationMode::On:
            return stream << "On";
        case AudioEchoCancelationMode::Off:
            return stream << "Off";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
