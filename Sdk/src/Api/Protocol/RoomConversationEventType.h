#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// What happened in a room's conversation. The numbers are the backend's.
enum class RoomConversationEventType : int32_t {
    Message = 0,
};

std::ostream& operator<<(std::ostream& stream, const RoomConversationEventType& value);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
