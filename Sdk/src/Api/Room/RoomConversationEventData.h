#pragma once

#include "Api/Chat/ChatMessageData.h"
#include "Api/Room/RoomConversationEventType.h"

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// Chat messages that the backend pushes for a room.
struct RoomConversationEventData {
    std::string SessionId;
    std::string RoomId;
    RoomConversationEventType EventType = RoomConversationEventType::Message;
    std::vector<api::chat::ChatMessageData> ChatMessages;
};

// Counts the messages; their texts are not written.
std::ostream& operator<<(std::ostream& stream, const RoomConversationEventData& data);

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
