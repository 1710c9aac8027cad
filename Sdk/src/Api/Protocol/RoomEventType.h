#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// What happened to a room or its members. The numbers are the backend's.
enum class RoomEventType : int32_t {
    MemberJoined = 0,
    MemberLeft = 1,
    MemberUpdated = 2,
    Updated = 3,
    Ended = 4,
};

std::ostream& operator<<(std::ostream& stream, const RoomEventType& value);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
