#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// How a room's conversation is fetched. The numbers are the backend's.
enum class RoomConversationOption : int32_t {
    Subscribe = 0,
};

std::ostream& operator<<(std::ostream& stream, const RoomConversationOption& value);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
