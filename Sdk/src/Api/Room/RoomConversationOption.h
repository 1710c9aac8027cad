#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// How a room's conversation is fetched. The numbers are the backend's.
enum class RoomConversationOption : int32_t {
    Subscribe = 0,
};

std::ostream& operator<<(std::ostream& stream, const RoomConversationOption& value);

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
