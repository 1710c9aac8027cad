#pragma once

#include "Api/Protocol/ChatMessageData.h"
#include "Api/Protocol/MemberUpdateData.h"
#include "Api/Protocol/RoomConversationEventData.h"
#include "Api/Protocol/RoomConversationOption.h"
#include "Api/Protocol/RoomData.h"
#include "Api/Protocol/RoomEventData.h"

#include "chat.pb.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The chat and room records between the SDK and the backend's chat messages. Times cross as milliseconds
// since the epoch. A value without a counterpart is a program error and throws TavrinException.
class ChatUtilities {
public:
    static ::chat::RoomConversationOption Convert(const api::protocol::RoomConversationOption& option);
    // Every field present; a sender's session id only when it has one.
    static ::chat::ChatMessage Convert(const api::protocol::ChatMessageData& message);
    static ::chat::Room Convert(const api::protocol::RoomData& room);
    // Streams only when UpdateStreams is set.
    static ::chat::MemberUpdate Convert(const api::protocol::MemberUpdateData& member);

    static api::protocol::ChatMessageData Convert(const ::chat::ChatMessage& message);
    static api::protocol::RoomData Convert(const ::chat::Room& room);
    static api::protocol::RoomEventData Convert(const ::chat::RoomEvent& event);
    static api::protocol::RoomConversationEventData Convert(const ::chat::RoomConversationEvent& event);
    // The same four, taking the texts out of the message instead of copying them.
    static api::protocol::ChatMessageData Convert(::chat::ChatMessage&& message);
    static api::protocol::RoomData Convert(::chat::Room&& room);
    static api::protocol::RoomEventData Convert(::chat::RoomEvent&& event);
    static api::protocol::RoomConversationEventData Convert(::chat::RoomConversationEvent&& event);
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
