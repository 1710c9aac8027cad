#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The directional sensitivity of a microphone.
enum class PolarPattern : int32_t {
    Automatic = 0,
    Omnidirectional = 1,
    Cardioid = 2,
    Subcardioid = 3,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const PolarPattern& pattern) {
    switch (pattern) {
        case PolarPattern::Automatic:
            return stream << "Automatic";
        case PolarPattern::Omnidirectional:
            return stream << "Omnidirectional";
        case PolarPattern::Cardioid:
            return stream << "Cardioid";
        case PolarPattern::Subcardioid:
            return stream << "Subcardioid";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
