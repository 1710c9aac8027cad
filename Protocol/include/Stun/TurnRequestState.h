#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {

// The state of the request of an allocation or a permission.
enum class TurnRequestState : uint16_t {
    Unset = 0xFFFF,
    Pending = 2,
    Granted = 1,
};

inline std::ostream& operator<<(std::ostream& stream, TurnRequestState state) {
    switch (state) {
        case TurnRequestState::Unset:
            return stream << "Unset";
        case TurnRequestState::Pending:
            return stream << "Pending";
        case TurnRequestState::Granted:
            return stream << "Granted";
    }
    return stream << static_cast<uint16_t>(state);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
