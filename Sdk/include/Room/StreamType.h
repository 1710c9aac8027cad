#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace room {

// The kind of a room member's stream. The numbers are the backend's.
enum class StreamType : int32_t {
    User = 0,
    Presentation = 1,
    Audio = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const StreamType& value) {
    switch (value) {
        case StreamType::User:
            return stream << "User";
        case StreamType::Presentation:
            return stream << "Presentation";
        case StreamType::Audio:
            return stream << "Audio";
    }
    return stream;
}

}  // namespace room
}  // namespace tavrin
