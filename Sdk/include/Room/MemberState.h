#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace room {

// A member's presence in a room. The numbers are the backend's.
enum class MemberState : int32_t {
    Active = 0,
    Passive = 1,
    HandRaised = 2,
    Inactive = 3,
    Offline = 4,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const MemberState& value) {
    switch (value) {
        case MemberState::Active:
            return stream << "Active";
        case MemberState::Passive:
            return stream << "Passive";
        case MemberState::HandRaised:
            return stream << "HandRaised";
        case MemberState::Inactive:
            return stream << "Inactive";
        case MemberState::Offline:
            return stream << "Offline";
    }
    return stream;
}

}  // namespace room
}  // namespace tavrin
