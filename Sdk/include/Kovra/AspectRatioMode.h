#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a renderer fits video into its surface.
enum class AspectRatioMode : int32_t {
    Automatic = 0,
    Fill = 1,
    Letterbox = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const AspectRatioMode& mode) {
    switch (mode) {
        case AspectRatioMode::Automatic:
            return stream << "Automatic";
        case AspectRatioMode::Fill:
            return stream << "Fill";
        case AspectRatioMode::Letterbox:
            return stream << "Letterbox";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
