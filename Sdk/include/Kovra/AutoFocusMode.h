#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a camera focuses.
enum class AutoFocusMode : int32_t {
    Automatic = 0,
    Locked = 1,
    AutoThenLocked = 2,
    Continuous = 3,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const AutoFocusMode& mode) {
    switch (mode) {
        case AutoFocusMode::Automatic:
            return stream << "Automatic";
        case AutoFocusMode::Locked:
            return stream << "Locked";
        case AutoFocusMode::AutoThenLocked:
            return stream << "AutoThenLocked";
        case AutoFocusMode::Continuous:
            return stream << "Continuous";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
