#include "Api/Protocol/ChatUtilities.h"

#include "Api/Protocol/RoomUtilities.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

constexpr const char* kDefaultMimeType = "text/plain";

boost::optional<std::string> IfPresent(bool present, const std::string& text) {
    return present ? boost::optional<std::string>(text) : boost::none;
}

}  // namespace

::chat::RoomConversationOption ChatUtilities::Convert(const api::room::RoomConversationOption& option) {
    TAVRIN_CHECK(option == api::room::RoomConversationOption::Subscribe,
                 "Unable to convert RoomConversationOption [" << option << "]");
    return ::chat::Subscribe;
}

::chat::ChatMessage ChatUtilities::Convert(const api::chat::ChatMessageData& message) {
    ::chat::ChatMessage converted;
    converted.set_messageid(message.MessageId);
    converted.set_timestamp(RoomUtilities::ToMilliseconds(message.Timestamp));
    converted.set_deletedtimestamp(RoomUtilities::ToMilliseconds(message.DeletedTimestamp));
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

::chat::Room ChatUtilities::Convert(const api::room::RoomData& room) {
    ::chat::Room converted;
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

::chat::MemberUpdate ChatUtilities::Convert(const api::room::MemberUpdateData& member) {
    ::chat::MemberUpdate converted;
    converted.set_sessionid(member.SessionId);
    if (member.ScreenName) {
        converted.set_screenname(*member.ScreenName);
    }
    if (member.Role) {
        converted.set_role(RoomUtilities::Convert(*member.Role));
    }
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

api::chat::ChatMessageData ChatUtilities::Convert(const ::chat::ChatMessage& message) {
    const auto& from = message.from();
    api::chat::ChatUserData sender;
    sender.SessionId = IfPresent(from.has_sessionid(), from.sessionid());
    sender.ScreenName = from.screenname();
    sender.Role = RoomUtilities::Convert(from.role());
    sender.LastUpdate = RoomUtilities::FromMilliseconds(from.lastupdate());
    return api::chat::ChatMessageData(message.messageid(), RoomUtilities::FromMilliseconds(message.timestamp()),
                                      RoomUtilities::FromMilliseconds(message.deletedtimestamp()), std::move(sender),
                                      message.message(),
                                      message.has_mimetype() ? message.mimetype() : kDefaultMimeType);
}

api::room::RoomData ChatUtilities::Convert(const ::chat::Room& room) {
    std::vector<std::string> options(room.options().begin(), room.options().end());
    return api::room::RoomData(IfPresent(room.has_roomid(), room.roomid()), IfPresent(room.has_alias(), room.alias()),
                               room.name(), room.description(), RoomUtilities::Convert(room.type()), std::move(options),
                               IfPresent(room.has_bridgeid(), room.bridgeid()), IfPresent(room.has_pin(), room.pin()));
}

api::room::RoomEventData ChatUtilities::Convert(const ::chat::RoomEvent& event) {
    api::room::RoomEventData data;
    data.Options.assign(event.options().begin(), event.options().end());
    data.Members.reserve(event.members_size());
    for (const auto& member : event.members()) {
        data.Members.push_back(RoomUtilities::Convert(member));
    }
    const auto eventType = static_cast<uint32_t>(event.eventtype());
    TAVRIN_CHECK(eventType <= static_cast<uint32_t>(api::room::RoomEventType::Ended),
                 "Unable to convert Protobuf RoomEventType [" << static_cast<int32_t>(event.eventtype()) << "]");
    data.EventType = static_cast<api::room::RoomEventType>(eventType);
    if (event.has_room()) {
        data.Room = Convert(event.room());
    }
    data.SessionId = event.sessionid();
    data.RoomId = event.roomid();
    data.Timestamp = RoomUtilities::FromMilliseconds(event.timestamp());
    return data;
}

api::room::RoomConversationEventData ChatUtilities::Convert(const ::chat::RoomConversationEvent& event) {
    api::room::RoomConversationEventData data;
    data.ChatMessages.reserve(event.chatmessages_size());
    for (const auto& message : event.chatmessages()) {
        data.ChatMessages.push_back(Convert(message));
    }
    TAVRIN_CHECK(event.eventtype() == ::chat::Message, "Unable to convert Protobuf RoomConversationEventType ["
                                                           << static_cast<int32_t>(event.eventtype()) << "]");
    data.EventType = api::room::RoomConversationEventType::Message;
    data.SessionId = event.sessionid();
    data.RoomId = event.roomid();
    return data;
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
