/*
 * Translates chat and room records field by field between the SDK's structs and the protobuf
 * messages of chat.pb.h. Outgoing conversions copy from a const record and leave out optional
 * values that are unset. Incoming conversions come in pairs: the const overload copies the whole
 * message and passes the copy to the rvalue overload, which does the decoding and moves the texts
 * out. Event conversions reuse the room and message conversions for their nested parts, while
 * RoomUtilities handles times, roles, room types, members and streams. The conversions share no
 * state, so they can be called in any order.
 */
#include "Api/Protocol/ChatUtilities.h"

#include "Api/Protocol/RoomUtilities.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

// Used only for incoming messages without a MIME type. An outgoing message sends its MimeType as
// it stands, even when empty.
constexpr const char* kDefaultMimeType = "text/plain";

}  // namespace

::chat::RoomConversationOption ChatUtilities::Convert(const api::protocol::RoomConversationOption& option) {
    // Runs before the return, so another option value throws instead of going out as Subscribe.
    TAVRIN_CHECK(option == api::protocol::RoomConversationOption::Subscribe,
                 "Unable to convert RoomConversationOption [" << option << "]");
    return ::chat::Subscribe;
}

::chat::ChatMessage ChatUtilities::Convert(const api::protocol::ChatMessageData& message) {
    ::chat::ChatMessage converted;
    // Set even when empty, so a message not yet accepted goes out with an id that is present but
    // empty.
    converted.set_messageid(message.MessageId);
    converted.set_timestamp(RoomUtilities::ToMilliseconds(message.Timestamp));
    converted.set_deletedtimestamp(RoomUtilities::ToMilliseconds(message.DeletedTimestamp));
    // Calling mutable_from creates the nested sender, so it is present even without a session id.
    auto* from = converted.mutable_from();
    if (message.From.SessionId) {
        from->set_sessionid(*message.From.SessionId);
    }
    from->set_screenname(message.From.ScreenName);
    from->set_role(RoomUtilities::Convert(message.From.Role));
    from->set_lastupdate(RoomUtilities::ToMilliseconds(message.From.LastUpdate));
    converted.set_message(message.Message);
    converted.set_mimetype(message.MimeType);
    return converted;
}

::chat::Room ChatUtilities::Convert(const api::protocol::RoomData& room) {
    ::chat::Room converted;
    // An unset optional must not be dereferenced, and skipping the setter keeps the field absent,
    // which differs from sending an empty text.
    if (room.GetRoomId()) {
        converted.set_roomid(*room.GetRoomId());
    }
    if (room.GetAlias()) {
        converted.set_alias(*room.GetAlias());
    }
    converted.set_name(room.GetName());
    converted.set_description(room.GetDescription());
    converted.set_type(RoomUtilities::Convert(room.GetType()));
    converted.mutable_options()->Reserve(static_cast<int>(room.GetOptions().size()));
    for (const auto& option : room.GetOptions()) {
        converted.add_options(option);
    }
    if (room.GetBridgeId()) {
        converted.set_bridgeid(*room.GetBridgeId());
    }
    if (room.GetPin()) {
        converted.set_pin(*room.GetPin());
    }
    return converted;
}

::chat::MemberUpdate ChatUtilities::Convert(const api::protocol::MemberUpdateData& member) {
    ::chat::MemberUpdate converted;
    converted.set_sessionid(member.SessionId);
    if (member.ScreenName) {
        converted.set_screenname(*member.ScreenName);
    }
    if (member.Role) {
        converted.set_role(RoomUtilities::Convert(*member.Role));
    }
    // Sent in both cases, so that true with an empty list differs from false, where the list is
    // left out. The check below matters because MemberData::TryGetDifference fills Streams even
    // when the flag is false.
    converted.set_updatestreams(member.UpdateStreams);
    if (member.UpdateStreams) {
        converted.mutable_streams()->Reserve(static_cast<int>(member.Streams.size()));
        for (const auto& stream : member.Streams) {
            *converted.add_streams() = RoomUtilities::Convert(stream);
        }
    }
    if (member.State) {
        converted.set_state(RoomUtilities::Convert(*member.State));
    }
    converted.set_lastupdate(RoomUtilities::ToMilliseconds(member.LastUpdate));
    return converted;
}

api::protocol::ChatMessageData ChatUtilities::Convert(const ::chat::ChatMessage& message) {
    // The explicit temporary selects the rvalue overload. Passing message itself would select this
    // same overload again and recurse without end.
    return Convert(::chat::ChatMessage(message));
}

api::protocol::RoomData ChatUtilities::Convert(const ::chat::Room& room) {
    return Convert(::chat::Room(room));
}

api::protocol::RoomEventData ChatUtilities::Convert(const ::chat::RoomEvent& event) {
    return Convert(::chat::RoomEvent(event));
}

api::protocol::RoomConversationEventData ChatUtilities::Convert(const ::chat::RoomConversationEvent& event) {
    return Convert(::chat::RoomConversationEvent(event));
}

namespace {

// The text is reached only when present: reaching it through mutable_ would mark it present.
template <typename Reach>
boost::optional<std::string> TakeIfPresent(bool present, const Reach& reach) {
    // Calls reach only in the present branch, and the move leaves the message's own text in an
    // unspecified state.
    return present ? boost::optional<std::string>(std::move(*reach())) : boost::none;
}

}  // namespace

api::protocol::ChatMessageData ChatUtilities::Convert(::chat::ChatMessage&& message) {
    // If the message has no sender, this creates an empty one, so the reads below yield field
    // defaults rather than failing.
    auto& from = *message.mutable_from();
    api::protocol::ChatUserData sender;
    sender.SessionId = TakeIfPresent(from.has_sessionid(), [&] { return from.mutable_sessionid(); });
    sender.ScreenName = std::move(*from.mutable_screenname());
    sender.Role = RoomUtilities::Convert(from.role());
    sender.LastUpdate = RoomUtilities::FromMilliseconds(from.lastupdate());
    // The default applies to an absent field only: a MIME type that is present but empty stays
    // empty.
    std::string mimeType = message.has_mimetype() ? std::move(*message.mutable_mimetype()) : kDefaultMimeType;
    // The order in which arguments are evaluated is not fixed, which is harmless because each one
    // reads or empties a different field.
    return api::protocol::ChatMessageData(
        std::move(*message.mutable_messageid()), RoomUtilities::FromMilliseconds(message.timestamp()),
        RoomUtilities::FromMilliseconds(message.deletedtimestamp()), std::move(sender),
        std::move(*message.mutable_message()), std::move(mimeType));
}

api::protocol::RoomData ChatUtilities::Convert(::chat::Room&& room) {
    std::vector<std::string> options;
    options.reserve(room.options_size());
    for (auto& option : *room.mutable_options()) {
        options.push_back(std::move(option));
    }
    const auto type = RoomUtilities::Convert(room.type());
    return api::protocol::RoomData(TakeIfPresent(room.has_roomid(), [&] { return room.mutable_roomid(); }),
                                   TakeIfPresent(room.has_alias(), [&] { return room.mutable_alias(); }),
                                   std::move(*room.mutable_name()), std::move(*room.mutable_description()), type,
                                   std::move(options),
                                   TakeIfPresent(room.has_bridgeid(), [&] { return room.mutable_bridgeid(); }),
                                   TakeIfPresent(room.has_pin(), [&] { return room.mutable_pin(); }));
}

api::protocol::RoomEventData ChatUtilities::Convert(::chat::RoomEvent&& event) {
    api::protocol::RoomEventData data;
    data.Options.reserve(event.options_size());
    for (auto& option : *event.mutable_options()) {
        data.Options.push_back(std::move(option));
    }
    data.Members.reserve(event.members_size());
    for (auto& member : *event.mutable_members()) {
        data.Members.push_back(RoomUtilities::Convert(std::move(member)));
    }
    // Going through an unsigned type lets one comparison reject both ends: -1 becomes 4294967295
    // and fails the upper bound. The cast after it relies on both enums numbering the events
    // alike, with Ended as the highest.
    const auto eventType = static_cast<uint32_t>(event.eventtype());
    // Options and members have already been moved out here, so an event that fails this check
    // cannot be decoded a second time.
    TAVRIN_CHECK(eventType <= static_cast<uint32_t>(api::protocol::RoomEventType::Ended),
                 "Unable to convert Protobuf RoomEventType [" << static_cast<int32_t>(event.eventtype()) << "]");
    data.EventType = static_cast<api::protocol::RoomEventType>(eventType);
    // Without a room in the event, data.Room keeps its initial value. Calling mutable_room
    // unconditionally would create an empty room and convert it.
    if (event.has_room()) {
        data.Room = Convert(std::move(*event.mutable_room()));
    }
    data.SessionId = std::move(*event.mutable_sessionid());
    data.RoomId = std::move(*event.mutable_roomid());
    data.Timestamp = RoomUtilities::FromMilliseconds(event.timestamp());
    return data;
}

api::protocol::RoomConversationEventData ChatUtilities::Convert(::chat::RoomConversationEvent&& event) {
    api::protocol::RoomConversationEventData data;
    data.ChatMessages.reserve(event.chatmessages_size());
    for (auto& message : *event.mutable_chatmessages()) {
        // Without std::move the const overload would be chosen and each message would be copied
        // first.
        data.ChatMessages.push_back(Convert(std::move(message)));
    }
    // Message is the one event type accepted, which is why the assignment below can be a constant.
    TAVRIN_CHECK(event.eventtype() == ::chat::Message, "Unable to convert Protobuf RoomConversationEventType ["
                                                           << static_cast<int32_t>(event.eventtype()) << "]");
    data.EventType = api::protocol::RoomConversationEventType::Message;
    data.SessionId = std::move(*event.mutable_sessionid());
    data.RoomId = std::move(*event.mutable_roomid());
    return data;
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
