/*
 * Writes a pushed conversation event as one bracketed line; the event type goes through its own
 * printer, so a number without a name still shows.
 */
#include "Api/Protocol/RoomConversationEventData.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const RoomConversationEventData& data) {
    return stream << "RoomConversationEventData[SessionId=" << data.SessionId << ", RoomId=" << data.RoomId
                  << ", EventType=" << data.EventType << ", #ChatMessages=" << data.ChatMessages.size() << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
