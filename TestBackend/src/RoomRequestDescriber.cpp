/*
 * Turns room and chat requests, and the frames pushed to sessions, into one-line records of
 * "name=value" pairs. A request enters through TryDescribe, which checks its type prefix and hands
 * it to RoomDescribeFields; a pushed frame enters through DescribePush. Both choose the message to
 * parse by the type name, gather its fields in a RoomFields and return that text, or the single
 * word "malformed" when one of the known messages does not parse. A chat text appears only as its
 * byte count.
 */
#include "RoomRequestDescriber.h"

#include "RequestDescriber.h"

#include "chat.pb.h"
#include "kovra.pb.h"

namespace tavrin {
namespace testbackend {

namespace {

// Gathers the pairs in the order of the calls, separated by single spaces. The adding methods
// return the object itself so that calls chain: Add("a", "1").Add("b", "2") gives "a=1 b=2".
class RoomFields {
public:
    RoomFields& Add(const char* name, const std::string& value) {
        text_ += (text_.empty() ? "" : " ") + std::string(name) + "=" + value;
        return *this;
    }
    // Leaves out a field the sender did not set, whereas Add would still write the pair with the
    // field's default value.
    RoomFields& Optional(const char* name, bool present, const std::string& value) {
        return present ? Add(name, value) : *this;
    }
    RoomFields& Room(const chat::Room& room) {
        Optional("roomId", room.has_roomid(), room.roomid()).Optional("alias", room.has_alias(), room.alias());
        Add("type", std::to_string(room.type()));
        // Shows that a PIN was sent, without its value.
        return Optional("pin", room.has_pin(), RequestDescriber::kMasked);
    }
    // A member's session id, and its streams' URIs without their queries, which carry tokens.
    RoomFields& Member(const char* name, const roomapi::Member& member) {
        Add(name, member.sessionid()).Add("role", std::to_string(member.role()));
        std::string streams;
        for (const auto& stream : member.streams()) {
            // For a URI without a query, find gives npos and substr keeps all of it. Two streams
            // "x:a?t=1" and "x:b" give "streams=x:a,x:b".
            streams += (streams.empty() ? "" : ",") + stream.uri().substr(0, stream.uri().find('?'));
        }
        return streams.empty() ? *this : Add("streams", streams);
    }
    // Moves the text out, so this must be the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Partial: a record keeps what arrived, even without the fields the message requires.
template <typename Message>
bool RoomParse(const std::string& payload, Message* message) {
    return message->ParsePartialFromString(payload);
}

// A type named here is parsed as its own message, and a failed parse returns at once, so that
// half-read fields never enter the record. Fields written with Add show even when the sender left
// them out; those written with Optional then disappear.
std::string RoomDescribeFields(const mq::Request& request) {
    const auto& type = request.type();
    const auto& payload = request.payload();
    RoomFields fields;
    if (type == "chat.CreateRoom") {
        chat::CreateRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("sessionId", message.sessionid()).Room(message.room());
    } else if (type == "chat.UpdateRoom") {
        chat::UpdateRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("sessionId", message.sessionid()).Room(message.room());
    } else if (type == "chat.GetRoomInfo") {
        chat::GetRoomInfo message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Optional("roomId", message.has_roomid(), message.roomid())
            .Optional("alias", message.has_alias(), message.alias())
            .Optional("sessionId", message.has_sessionid(), message.sessionid());
    } else if (type == "chat.DestroyRoom") {
        chat::DestroyRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("roomId", message.roomid());
    } else if (type == "chat.JoinRoom") {
        chat::JoinRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Optional("roomId", message.has_roomid(), message.roomid())
            .Optional("alias", message.has_alias(), message.alias())
            .Add("sessionId", message.sessionid())
            .Member("member", message.member());
    } else if (type == "chat.LeaveRoom") {
        chat::LeaveRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("roomId", message.roomid()).Add("sessionId", message.sessionid());
    } else if (type == "chat.UpdateMember") {
        chat::UpdateMember message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("sessionId", message.sessionid())
            .Optional("roomId", message.has_roomid(), message.roomid())
            .Add("lastUpdate", std::to_string(message.member().lastupdate()))
            .Add("updateStreams", message.member().updatestreams() ? "true" : "false");
    } else if (type == "chat.GetRoomParticipantInfo") {
        chat::GetRoomParticipantInfo message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("roomId", message.roomid());
    } else if (type == "chat.SendMessageToRoom") {
        chat::SendMessageToRoom message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        // The chat text is measured, not copied: the text "hello" gives "bytes=5".
        fields.Add("roomId", message.roomid())
            .Add("mimeType", message.chatmessage().mimetype())
            .Add("bytes", std::to_string(message.chatmessage().message().size()));
    } else if (type == "chat.FetchRoomConversation") {
        chat::FetchRoomConversation message;
        if (!RoomParse(payload, &message)) {
            return "malformed";
        }
        fields.Add("roomId", message.roomid())
            .Optional("after", message.has_aftermessageid(), message.aftermessageid())
            .Optional("before", message.has_beforemessageid(), message.beforemessageid())
            .Add("batchSize", std::to_string(message.batchsize()));
    } else {
        // Reached for a "chat." type without a branch above, since TryDescribe goes by the prefix
        // alone; the size still shows how much arrived.
        fields.Add("payloadBytes", std::to_string(payload.size()));
    }
    return fields.Take();
}

// The status word of an answer, read as the first field every answer has.
std::string RoomStatusOf(const std::string& payload) {
    // The bytes of another answer type can be read this way because protobuf sets aside fields
    // that LeaveRoomResponse does not know, instead of failing on them.
    chat::LeaveRoomResponse status;
    return status.ParsePartialFromString(payload) ? status.status() : std::string("malformed");
}

}  // namespace

bool RoomRequestDescriber::TryDescribe(const mq::Request& request, std::string* fields) {
    // compare looks at the first five characters at most, so a shorter type such as "chat" differs
    // and yields false, and *fields is left untouched. A malformed payload still counts as
    // described and returns true.
    if (request.type().compare(0, 5, "chat.") != 0) {
        return false;
    }
    *fields = RoomDescribeFields(request);
    return true;
}

std::string RoomRequestDescriber::DescribePush(const mq::Response& response) {
    RoomFields fields;
    const auto& type = response.type();
    if (type == "chat.RoomEvent") {
        chat::RoomEvent event;
        if (!RoomParse(response.payload(), &event)) {
            return "malformed";
        }
        fields.Add("event", std::to_string(event.eventtype())).Add("room", event.roomid());
        std::string members;
        for (const auto& member : event.members()) {
            members += (members.empty() ? "" : ",") + member.sessionid();
        }
        // An event without members has no "members" pair, while a conversation event without
        // messages keeps an empty "messages=".
        fields.Optional("members", !members.empty(), members);
    } else if (type == "chat.RoomConversationEvent") {
        chat::RoomConversationEvent event;
        if (!RoomParse(response.payload(), &event)) {
            return "malformed";
        }
        std::string messages;
        for (const auto& message : event.chatmessages()) {
            messages += (messages.empty() ? "" : ",") + message.messageid();
        }
        fields.Add("room", event.roomid()).Add("messages", messages);
    } else if (type == "kovra.StreamEnded") {
        kovra::StreamEnded ended;
        if (!RoomParse(response.payload(), &ended)) {
            return "malformed";
        }
        fields.Add("streamId", ended.streamid()).Add("reason", ended.reason());
    } else {
        // Whatever is not one of the three events above is taken for an answer to a request.
        fields.Add("requestId", response.requestid()).Add("status", RoomStatusOf(response.payload()));
    }
    return fields.Take();
}

}  // namespace testbackend
}  // namespace tavrin
