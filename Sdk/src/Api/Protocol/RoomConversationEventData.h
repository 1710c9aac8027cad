#pragma once

#include "Api/Protocol/ChatMessageData.h"
#include "Api/Protocol/RoomConversationEventType.h"

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// Chat messages that the backend pushes for a room.
struct RoomConversationEventData {
    std::string SessionId;
    std::string RoomId;
    RoomConversationEventType EventType = RoomConversationEventType::Message;
    std::vector<api::protocol::ChatMessageData> ChatMessages;
};

// Counts the messages; their texts are not written.
std::ostream& operator<<(std::ostream& stream, const RoomConversationEventData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
