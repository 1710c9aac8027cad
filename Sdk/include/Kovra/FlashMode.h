#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a camera uses its flash.
enum class FlashMode : int32_t {
    Automatic = 0,
    AlwaysOn = 1,
    AlwaysOff = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const FlashMode& mode) {
    switch (mode) {
        case FlashMode::Automatic:
            return stream << "Automatic";
        case FlashMode::AlwaysOn:
            return stream << "AlwaysOn";
        case FlashMode::AlwaysOff:
            return stream << "AlwaysOff";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
