#pragma once

#include "Api/Chat/ChatMessageData.h"
#include "Api/Room/MemberUpdateData.h"
#include "Api/Room/RoomConversationEventData.h"
#include "Api/Room/RoomConversationOption.h"
#include "Api/Room/RoomData.h"
#include "Api/Room/RoomEventData.h"

#include "chat.pb.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The chat and room records between the SDK and the backend's chat messages. Times cross as milliseconds
// since the epoch. A value without a counterpart is a program error and throws TavrinException.
class ChatUtilities {
public:
    static ::chat::RoomConversationOption Convert(const api::room::RoomConversationOption& option);
    // Every field present; a sender's session id only when it has one.
    static ::chat::ChatMessage Convert(const api::chat::ChatMessageData& message);
    static ::chat::Room Convert(const api::room::RoomData& room);
    // Streams only when UpdateStreams is set.
    static ::chat::MemberUpdate Convert(const api::room::MemberUpdateData& member);

    static api::chat::ChatMessageData Convert(const ::chat::ChatMessage& message);
    static api::room::RoomData Convert(const ::chat::Room& room);
    static api::room::RoomEventData Convert(const ::chat::RoomEvent& event);
    static api::room::RoomConversationEventData Convert(const ::chat::RoomConversationEvent& event);
    // The same four, taking the texts out of the message instead of copying them.
    static api::chat::ChatMessageData Convert(::chat::ChatMessage&& message);
    static api::room::RoomData Convert(::chat::Room&& room);
    static api::room::RoomEventData Convert(::chat::RoomEvent&& event);
    static api::room::RoomConversationEventData Convert(::chat::RoomConversationEvent&& event);
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
