#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Where on the device a capture device sits.
enum class Location : int32_t {
    Automatic = 0,
    Upper = 1,
    Lower = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const Location& location) {
    switch (location) {
        case Location::Automatic:
            return stream << "Automatic";
        case Location::Upper:
            return stream << "Upper";
        case Location::Lower:
            return stream << "Lower";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
