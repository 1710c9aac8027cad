#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Which way a capture device faces, as the application asks for it.
enum class FacingMode : int32_t {
    Automatic = 0,
    Undefined = 1,
    User = 2,
    Environment = 3,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const FacingMode& mode) {
    switch (mode) {
        case FacingMode::Automatic:
            return stream << "Automatic";
        case FacingMode::Undefined:
            return stream << "Undefined";
        case FacingMode::User:
            return stream << "User";
        case FacingMode::Environment:
            return stream << "Environment";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
