#include "Api/Room/RoomConversationEventType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const RoomConversationEventType& value) {
    switch (value) {
        case RoomConversationEventType::Message:
            return stream << "Message";
    }
    return stream << "[Unknown tavrin::sdk::api::room::RoomConversationEventType=" << static_cast<int32_t>(value)
                  << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
