#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace room {

// A member's role in a room. The numbers are the backend's.
enum class MemberRole : int32_t {
    Participant = 0,
    Moderator = 1,
    Presenter = 2,
    Audience = 3,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const MemberRole& value) {
    switch (value) {
        case MemberRole::Participant:
            return stream << "Participant";
        case MemberRole::Moderator:
            return stream << "Moderator";
        case MemberRole::Presenter:
            return stream << "Presenter";
        case MemberRole::Audience:
            return stream << "Audience";
    }
    return stream;
}

}  // namespace room
}  // namespace tavrin
