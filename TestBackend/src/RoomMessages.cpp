/*
 * Builds the serialised answers to room and chat requests and picks out of such requests the
 * values that handlers need. Answers go through SignallingHandlers::Envelope, which is given the
 * request id and the typed response. StatusOnly and RoomIdOf branch on the same ten request type
 * names, so a new request type needs a branch in both. The functions are static and keep no state,
 * so they can be called in any order.
 */
#include "RoomMessages.h"

#include "SignallingHandlers.h"

#include "chat.pb.h"

namespace tavrin {
namespace testbackend {

namespace {

// The caller has to name the response type, since nothing in the arguments lets it be deduced; the
// type needs a set_status method.
template <typename Response>
std::string RoomStatus(const std::string& requestId, const std::string& word) {
    Response response;
    response.set_status(word);
    return SignallingHandlers::Envelope(requestId, response);
}

}  // namespace

std::string RoomMessages::Error(const std::string& requestId, const std::string& reason) {
    mq::Error error;
    error.set_reason(reason);
    return SignallingHandlers::Envelope(requestId, error);
}

std::string RoomMessages::StatusOnly(const mq::Request& request, const std::string& word) {
    const auto& type = request.type();
    const auto& id = request.requestid();
    if (type == "chat.CreateRoom") {
        return RoomStatus<chat::CreateRoomResponse>(id, word);
    }
    if (type == "chat.GetRoomInfo") {
        return RoomStatus<chat::GetRoomInfoResponse>(id, word);
    }
    if (type == "chat.DestroyRoom") {
        return RoomStatus<chat::DestroyRoomResponse>(id, word);
    }
    if (type == "chat.UpdateRoom") {
        return RoomStatus<chat::UpdateRoomResponse>(id, word);
    }
    if (type == "chat.JoinRoom") {
        return RoomStatus<chat::JoinRoomResponse>(id, word);
    }
    if (type == "chat.LeaveRoom") {
        return RoomStatus<chat::LeaveRoomResponse>(id, word);
    }
    if (type == "chat.UpdateMember") {
        return RoomStatus<chat::UpdateMemberResponse>(id, word);
    }
    if (type == "chat.GetRoomParticipantInfo") {
        return RoomStatus<chat::GetRoomParticipantInfoResponse>(id, word);
    }
    if (type == "chat.SendMessageToRoom") {
        return RoomStatus<chat::SendMessageToRoomResponse>(id, word);
    }
    // This answer carries two flags besides its status, both sent as false, so it cannot go
    // through RoomStatus, which sets the status alone.
    if (type == "chat.FetchRoomConversation") {
        chat::FetchRoomConversationResponse response;
        response.set_status(word);
        response.set_extraflag3(false);
        response.set_extraflag4(false);
        return SignallingHandlers::Envelope(id, response);
    }
    return std::string();
}

// Partial parsing accepts a payload whose required fields are missing and fails only on bytes that
// do not form a message. A failed parse and a message without a room id both end as an empty
// string, so callers cannot tell them apart.
std::string RoomMessages::RoomIdOf(const mq::Request& request) {
    const auto& type = request.type();
    const auto& payload = request.payload();
    if (type == "chat.CreateRoom" || type == "chat.UpdateRoom") {
        chat::UpdateRoom message;
        // Both carry the room as field 2.
        return message.ParsePartialFromString(payload) ? message.room().roomid() : std::string();
    }
    if (type == "chat.GetRoomInfo") {
        chat::GetRoomInfo message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.DestroyRoom") {
        chat::DestroyRoom message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.JoinRoom") {
        chat::JoinRoom message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.LeaveRoom") {
        chat::LeaveRoom message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.UpdateMember") {
        chat::UpdateMember message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.GetRoomParticipantInfo") {
        chat::GetRoomParticipantInfo message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.SendMessageToRoom") {
        chat::SendMessageToRoom message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    if (type == "chat.FetchRoomConversation") {
        chat::FetchRoomConversation message;
        return message.ParsePartialFromString(payload) ? message.roomid() : std::string();
    }
    return std::string();
}

std::optional<std::string> RoomMessages::ConnectOption(const std::vector<std::string>& options,
                                                       const std::string& key) {
    // The first matching option wins. The size test comes first so that option[key.size()] exists,
    // and the '=' test keeps a longer key from matching: for key "token", "token=a=b" gives "a=b",
    // "token=" gives an empty value, and "tokens=1" is passed over.
    for (const auto& option : options) {
        if (option.size() > key.size() && option.compare(0, key.size(), key) == 0 && option[key.size()] == '=') {
            return option.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

std::string RoomMessages::StreamIdOfUri(const std::string& uri) {
    // The query goes first, so that a slash inside it is not taken for a path separator:
    // "scheme:app/s1?k=a/b" becomes "scheme:app/s1" and then "s1". Without a '?', find gives npos
    // and substr keeps the whole string.
    const std::string withoutQuery = uri.substr(0, uri.find('?'));
    const auto slash = withoutQuery.rfind('/');
    if (slash != std::string::npos) {
        return withoutQuery.substr(slash + 1);
    }
    // Without a slash the id is what follows the first colon, so "scheme:s1" gives "s1"; with no
    // colon either, the whole text is the id.
    const auto colon = withoutQuery.find(':');
    return colon == std::string::npos ? withoutQuery : withoutQuery.substr(colon + 1);
}

}  // namespace testbackend
}  // namespace tavrin
