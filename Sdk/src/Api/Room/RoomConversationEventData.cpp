#include "Api/Room/RoomConversationEventData.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const RoomConversationEventData& data) {
    return stream << "RoomConversationEventData[SessionId=" << data.SessionId << ", RoomId=" << data.RoomId
                  << ", EventType=" << data.EventType << ", #ChatMessages=" << data.ChatMessages.size() << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
