#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Whether a renderer decodes video in hardware.
enum class HardwareAcceleratedDecodingMode : int32_t {
    Automatic = 0,
    On = 1,
    Off = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const HardwareAcceleratedDecodingMode& mode) {
    switch (mode) {
        case HardwareAcceleratedDecodingMode::Automatic:
            return stream << "Automatic";
        case HardwareAcceleratedDecodingMode::On:
            return stream << "On";
        case HardwareAcceleratedDecodingMode::Off:
            return stream << "Off";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
