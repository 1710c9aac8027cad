#include "RoomHandlers.h"

#include "RoomMessages.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>

namespace tavrin {
namespace testbackend {

namespace {

constexpr const char* kRoomOk = "ok";
constexpr const char* kRoomAlreadyExists = "already-exists";
constexpr const char* kRoomNotFound = "not-found";
constexpr const char* kRoomUnauthorized = "unauthorized";
constexpr const char* kRoomCapacity = "capacity";
constexpr const char* kRoomConflict = "conflict";
constexpr const char* kRoomNotAMember = "not-a-member";
constexpr const char* kRoomUnsupported = "unsupported";
// Where events for a room that does not exist claim to come from.
constexpr const char* kRoomUnknownRoomId = "room-unknown";
constexpr const char* kRoomStreamUriPrefix = "kovra://example.com/";
constexpr const char* kRoomTypePrefix = "chat.";

// A request whose session id is not the connection's own is refused.
bool RoomSessionMatches(const RoomHandlers::Connection& connection, const std::string& sessionId) {
    return !connection.sessionId.empty() && sessionId == connection.sessionId;
}

}  // namespace

RoomHandlers::RoomHandlers(Settings settings)
    : directory_(settings.rooms, settings.membersPerRoom, settings.messagesPerRoom) {}

bool RoomHandlers::Serves(const std::string& type) {
    return type.compare(0, std::char_traits<char>::length(kRoomTypePrefix), kRoomTypePrefix) == 0;
}

std::string RoomHandlers::StreamUri(const std::string& streamId) {
    return kRoomStreamUriPrefix + streamId;
}

int64_t RoomHandlers::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void RoomHandlers::SetKnobs(RoomKnobs knobs) {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_ = Counts{knobs.conflicts, knobs.notAMember, knobs.failedFetches, knobs.notReadySetups};
    knobs_ = std::move(knobs);
}

bool RoomHandlers::KnobsApply(const std::string& roomId, const std::string& sessionId) const {
    return knobs_.AppliesTo(roomId, sessionId);
}

RoomHandlers::Reply RoomHandlers::Handle(const Connection& connection, const mq::Request& request,
                                         const FaultKnobs& knobs) {
    const auto& type = request.type();
    try {
        if (knobs.statusWord) {
            const auto frame = RoomMessages::StatusOnly(request, *knobs.statusWord);
            if (!frame.empty()) {
                return Reply{frame, {}};
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (knobs_.statusWord && (knobs_.statusType.empty() || knobs_.statusType == type) &&
            KnobsApply(RoomMessages::RoomIdOf(request), connection.sessionId)) {
            const auto frame = RoomMessages::StatusOnly(request, *knobs_.statusWord);
            if (!frame.empty()) {
                return Reply{frame, {}};
            }
        }
        if (type == "chat.CreateRoom") {
            return CreateRoom(connection, request);
        }
        if (type == "chat.GetRoomInfo") {
            return GetRoomInfo(connection, request);
        }
        if (type == "chat.DestroyRoom") {
            return DestroyRoom(connection, request);
        }
        if (type == "chat.UpdateRoom") {
            return UpdateRoom(connection, request);
        }
        if (type == "chat.JoinRoom") {
            return JoinRoom(connection, request);
        }
        if (type == "chat.LeaveRoom") {
            return LeaveRoom(connection, request);
        }
        if (type == "chat.UpdateMember") {
            return UpdateMember(connection, request);
        }
        if (type == "chat.GetRoomParticipantInfo") {
            return GetRoomParticipantInfo(connection, request);
        }
        if (type == "chat.SendMessageToRoom") {
            return SendMessageToRoom(connection, request);
        }
        if (type == "chat.FetchRoomConversation") {
            return FetchRoomConversation(connection, request);
        }
    } catch (const std::exception&) {
        // Only an allocation can fail here; the request changed nothing it could not finish.
    }
    return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
}

RoomHandlers::Reply RoomHandlers::Answer(const Connection& connection, const mq::Request& request,
                                         const std::string& roomId, const google::protobuf::MessageLite& answer,
                                         std::vector<Push> pushes) const {
    std::string frame = SignallingHandlers::Envelope(request.requestid(), answer);
    if (KnobsApply(roomId, connection.sessionId)) {
        if (knobs_.silentTypes.count(request.type()) != 0) {
            return Reply{std::string(), std::move(pushes)};
        }
        if (knobs_.delayedTypes.count(request.type()) != 0 && knobs_.replyDelay.count() > 0 &&
            !connection.sessionId.empty()) {
            pushes.push_back(Push{connection.sessionId, std::move(frame), knobs_.replyDelay});
            return Reply{std::string(), std::move(pushes)};
        }
    }
    return Reply{std::move(frame), std::move(pushes)};
}

void RoomHandlers::PushEvent(const RoomRecord& record, const google::protobuf::MessageLite& event,
                             const google::protobuf::MessageLite& unknownRoomEvent,
                             const std::vector<std::string>& recipients, std::vector<Push>* pushes) const {
    const std::string frame = SignallingHandlers::Envelope("", event);
    for (const auto& recipient : recipients) {
        if (!KnobsApply(record.room.roomid(), recipient)) {
            pushes->push_back(Push{recipient, frame});
            continue;
        }
        if (knobs_.unknownRoomEvents) {
            pushes->push_back(Push{recipient, SignallingHandlers::Envelope("", unknownRoomEvent), knobs_.eventDelay});
        }
        pushes->push_back(Push{recipient, frame, knobs_.eventDelay});
        if (knobs_.repeatEvents) {
            pushes->push_back(Push{recipient, frame, knobs_.eventDelay});
        }
    }
}

void RoomHandlers::PushRoomEvent(const RoomRecord& record, chat::RoomEventType type,
                                 const std::vector<roomapi::Member>& members, bool withRoom,
                                 const std::vector<std::string>& recipients, std::vector<Push>* pushes) const {
    chat::RoomEvent event;
    event.set_roomid(record.room.roomid());
    event.set_eventtype(type);
    for (const auto& member : members) {
        *event.add_members() = member;
    }
    if (withRoom) {
        *event.mutable_room() = record.room;
    }
    event.set_timestamp(Now());
    chat::RoomEvent unknown = event;
    unknown.set_roomid(kRoomUnknownRoomId);
    if (unknown.has_room()) {
        unknown.mutable_room()->set_roomid(kRoomUnknownRoomId);
    }
    PushEvent(record, event, unknown, recipients, pushes);
}

void RoomHandlers::RemoveMember(RoomRecord* record, const std::string& sessionId, std::vector<Push>* pushes) {
    const auto found = std::find_if(record->members.begin(), record->members.end(),
                                    [&](const roomapi::Member& member) { return member.sessionid() == sessionId; });
    if (found == record->members.end()) {
        return;
    }
    const roomapi::Member left = *found;
    record->members.erase(found);
    record->scripted.erase(sessionId);
    PushRoomEvent(*record, chat::MemberLeft, {left}, false, record->Recipients(), pushes);
}

RoomHandlers::Reply RoomHandlers::CreateRoom(const Connection& connection, const mq::Request& request) {
    chat::CreateRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::CreateRoomResponse response;
    if (!RoomSessionMatches(connection, message.sessionid())) {
        response.set_status(kRoomUnauthorized);
        return Answer(connection, request, "", response);
    }
    RoomRecord* record = nullptr;
    switch (directory_.Create(message.room(), &record)) {
        case RoomDirectory::Outcome::kDone:
            response.set_status(kRoomOk);
            break;
        case RoomDirectory::Outcome::kExists:
            response.set_status(kRoomAlreadyExists);
            break;
        case RoomDirectory::Outcome::kFull:
            response.set_status(kRoomCapacity);
            return Answer(connection, request, "", response);
    }
    *response.mutable_room() = record->room;
    return Answer(connection, request, record->room.roomid(), response);
}

RoomHandlers::Reply RoomHandlers::GetRoomInfo(const Connection& connection, const mq::Request& request) {
    chat::GetRoomInfo message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    auto* record = directory_.Find(message.has_roomid() ? &message.roomid() : nullptr,
                                   message.has_alias() ? &message.alias() : nullptr);
    chat::GetRoomInfoResponse response;
    if (record == nullptr) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, message.roomid(), response);
    }
    response.set_status(kRoomOk);
    *response.mutable_room() = record->room;
    for (const auto& member : record->members) {
        *response.add_members() = member;
    }
    return Answer(connection, request, record->room.roomid(), response);
}

RoomHandlers::Reply RoomHandlers::DestroyRoom(const Connection& connection, const mq::Request& request) {
    chat::DestroyRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::DestroyRoomResponse response;
    auto* record = directory_.FindById(message.roomid());
    if (record == nullptr) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, message.roomid(), response);
    }
    std::vector<Push> pushes;
    PushRoomEvent(*record, chat::Ended, {}, true, record->Recipients(), &pushes);
    directory_.Remove(message.roomid());
    response.set_status(kRoomOk);
    return Answer(connection, request, message.roomid(), response, std::move(pushes));
}

RoomHandlers::Reply RoomHandlers::UpdateRoom(const Connection& connection, const mq::Request& request) {
    chat::UpdateRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::UpdateRoomResponse response;
    const std::string& roomId = message.room().roomid();
    auto* record = message.room().has_roomid() ? directory_.FindById(roomId) : nullptr;
    if (!RoomSessionMatches(connection, message.sessionid())) {
        response.set_status(kRoomUnauthorized);
    } else if (record == nullptr) {
        response.set_status(kRoomNotFound);
    } else if (!directory_.TryDescribe(record, message.room())) {
        response.set_status(kRoomAlreadyExists);
    } else {
        std::vector<Push> pushes;
        PushRoomEvent(*record, chat::Updated, {}, true, record->Recipients(), &pushes);
        response.set_status(kRoomOk);
        return Answer(connection, request, roomId, response, std::move(pushes));
    }
    return Answer(connection, request, roomId, response);
}

RoomHandlers::Reply RoomHandlers::JoinRoom(const Connection& connection, const mq::Request& request) {
    chat::JoinRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::JoinRoomResponse response;
    auto* record = directory_.Find(message.has_roomid() ? &message.roomid() : nullptr,
                                   message.has_alias() ? &message.alias() : nullptr);
    if (!RoomSessionMatches(connection, message.sessionid())) {
        response.set_status(kRoomUnauthorized);
        return Answer(connection, request, message.roomid(), response);
    }
    if (record == nullptr) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, message.roomid(), response);
    }
    roomapi::Member self = message.member();
    self.set_sessionid(connection.sessionId);
    self.set_lastupdate(std::max(self.lastupdate(), Now()));
    bool joined = false;
    if (directory_.Admit(record, self, &joined) == RoomDirectory::Outcome::kFull) {
        response.set_status(kRoomCapacity);
        return Answer(connection, request, record->room.roomid(), response);
    }
    std::vector<Push> pushes;
    PushRoomEvent(*record, joined ? chat::MemberJoined : chat::MemberUpdated, {self}, false,
                  record->Recipients(connection.sessionId), &pushes);
    response.set_status(kRoomOk);
    const bool faulty = KnobsApply(record->room.roomid(), connection.sessionId);
    if (!(faulty && knobs_.joinWithoutRoom)) {
        *response.mutable_room() = record->room;
    }
    for (const auto& member : record->members) {
        *response.add_members() = member;
    }
    for (const auto& option : message.options()) {
        response.add_options(option);
    }
    if (!(faulty && knobs_.joinWithoutSelf)) {
        *response.mutable_self() = self;
    }
    return Answer(connection, request, record->room.roomid(), response, std::move(pushes));
}

RoomHandlers::Reply RoomHandlers::LeaveRoom(const Connection& connection, const mq::Request& request) {
    chat::LeaveRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::LeaveRoomResponse response;
    auto* record = directory_.FindById(message.roomid());
    if (!RoomSessionMatches(connection, message.sessionid())) {
        response.set_status(kRoomUnauthorized);
    } else if (record == nullptr || record->FindMember(connection.sessionId) == nullptr) {
        response.set_status(kRoomNotFound);
    } else {
        std::vector<Push> pushes;
        RemoveMember(record, connection.sessionId, &pushes);
        response.set_status(kRoomOk);
        return Answer(connection, request, message.roomid(), response, std::move(pushes));
    }
    return Answer(connection, request, message.roomid(), response);
}

RoomHandlers::Reply RoomHandlers::UpdateMember(const Connection& connection, const mq::Request& request) {
    chat::UpdateMember message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::UpdateMemberResponse response;
    const auto& update = message.member();
    const std::string& roomId = message.roomid();
    if (!RoomSessionMatches(connection, message.sessionid()) || update.sessionid() != connection.sessionId) {
        response.set_status(kRoomUnauthorized);
        return Answer(connection, request, roomId, response);
    }
    // The named room, or every room of the member when none is named.
    std::vector<RoomRecord*> rooms;
    if (message.has_roomid()) {
        auto* record = directory_.FindById(roomId);
        if (record != nullptr && record->FindMember(connection.sessionId) != nullptr) {
            rooms.push_back(record);
        }
    } else {
        rooms = directory_.RoomsOf(connection.sessionId);
    }
    if (rooms.empty()) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, roomId, response);
    }
    int64_t stored = 0;
    for (auto* record : rooms) {
        stored = std::max(stored, record->FindMember(connection.sessionId)->lastupdate());
    }
    const bool forced = KnobsApply(rooms.front()->room.roomid(), connection.sessionId) && counts_.conflicts > 0;
    if (forced || update.lastupdate() < stored) {
        if (forced) {
            --counts_.conflicts;
        }
        response.set_status(kRoomConflict);
        response.set_lastupdate(stored);
        return Answer(connection, request, rooms.front()->room.roomid(), response);
    }
    // Every accepted update moves the member's time on, so an update made on an older record conflicts.
    const int64_t lastUpdate = std::max({Now(), stored + 1, update.lastupdate()});
    std::vector<Push> pushes;
    for (auto* record : rooms) {
        auto* member = record->FindMember(connection.sessionId);
        if (update.has_screenname()) {
            member->set_screenname(update.screenname());
        }
        if (update.has_role()) {
            member->set_role(update.role());
        }
        if (update.has_state()) {
            member->set_state(update.state());
        }
        if (update.updatestreams()) {
            *member->mutable_streams() = update.streams();
        }
        member->set_lastupdate(lastUpdate);
        PushRoomEvent(*record, chat::MemberUpdated, {*member}, false, record->Recipients(), &pushes);
    }
    response.set_status(kRoomOk);
    response.set_lastupdate(lastUpdate);
    return Answer(connection, request, rooms.front()->room.roomid(), response, std::move(pushes));
}

RoomHandlers::Reply RoomHandlers::GetRoomParticipantInfo(const Connection& connection, const mq::Request& request) {
    chat::GetRoomParticipantInfo message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::GetRoomParticipantInfoResponse response;
    auto* record = directory_.FindById(message.roomid());
    if (record == nullptr) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, message.roomid(), response);
    }
    std::map<int, int64_t> counts;
    for (const auto& member : record->members) {
        ++counts[member.role()];
    }
    response.set_status(kRoomOk);
    for (const auto& entry : counts) {
        auto* count = response.add_participantcounts();
        count->set_role(static_cast<roomapi::MemberRole>(entry.first));
        count->set_count(entry.second);
    }
    return Answer(connection, request, message.roomid(), response);
}

RoomHandlers::Reply RoomHandlers::SendMessageToRoom(const Connection& connection, const mq::Request& request) {
    chat::SendMessageToRoom message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::SendMessageToRoomResponse response;
    const std::string& roomId = message.roomid();
    auto* record = directory_.FindById(roomId);
    if (connection.sessionId.empty()) {
        response.set_status(kRoomUnauthorized);
        return Answer(connection, request, roomId, response);
    }
    if (record == nullptr) {
        response.set_status(kRoomNotFound);
        return Answer(connection, request, roomId, response);
    }
    const bool refused = KnobsApply(roomId, connection.sessionId) && counts_.notAMember > 0;
    if (refused || record->FindMember(connection.sessionId) == nullptr) {
        if (refused) {
            --counts_.notAMember;
        }
        response.set_status(kRoomNotAMember);
        return Answer(connection, request, roomId, response);
    }
    chat::ChatMessage posted = message.chatmessage();
    // The sender is the connection's session, whatever the message says.
    posted.mutable_from()->set_sessionid(connection.sessionId);
    chat::RoomConversationEvent event;
    event.set_roomid(roomId);
    event.set_eventtype(chat::Message);
    *event.add_chatmessages() = record->history.Add(std::move(posted), Now());
    chat::RoomConversationEvent unknown = event;
    unknown.set_roomid(kRoomUnknownRoomId);
    std::vector<Push> pushes;
    PushEvent(*record, event, unknown, record->Recipients(), &pushes);
    response.set_status(kRoomOk);
    return Answer(connection, request, roomId, response, std::move(pushes));
}

RoomHandlers::Reply RoomHandlers::FetchRoomConversation(const Connection& connection, const mq::Request& request) {
    chat::FetchRoomConversation message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{RoomMessages::Error(request.requestid(), kRoomUnsupported), {}};
    }
    chat::FetchRoomConversationResponse response;
    response.set_extraflag3(false);
    response.set_extraflag4(false);
    const std::string& roomId = message.roomid();
    auto* record = directory_.FindById(roomId);
    const bool faulty = KnobsApply(roomId, connection.sessionId);
    std::vector<chat::ChatMessage> page;
    if (!RoomSessionMatches(connection, message.sessionid())) {
        response.set_status(kRoomUnauthorized);
    } else if (record == nullptr) {
        response.set_status(kRoomNotFound);
    } else if (faulty && counts_.failedFetches > 0) {
        --counts_.failedFetches;
        response.set_status(knobs_.failedFetchStatus);
    } else if (!record->history.TryFetch(message, &page)) {
        response.set_status(kRoomNotFound);
    } else {
        response.set_status(kRoomOk);
        for (const auto& posted : page) {
            *response.add_chatmessages() = posted;
        }
    }
    auto reply = Answer(connection, request, roomId, response);
    if (faulty && knobs_.eventsBeforeHistory && !page.empty() && !reply.frame.empty()) {
        // Both go through the session's outbox, so the event is sure to arrive first.
        chat::RoomConversationEvent event;
        event.set_roomid(roomId);
        event.set_eventtype(chat::Message);
        *event.add_chatmessages() = page.back();
        reply.pushes.push_back(Push{connection.sessionId, SignallingHandlers::Envelope("", event)});
        reply.pushes.push_back(Push{connection.sessionId, std::move(reply.frame)});
        reply.frame.clear();
    }
    return reply;
}

std::vector<RoomHandlers::Push> RoomHandlers::Leave(const std::string& sessionId) {
    std::vector<Push> pushes;
    if (sessionId.empty()) {
        return pushes;
    }
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto* record : directory_.RoomsOf(sessionId)) {
            RemoveMember(record, sessionId, &pushes);
        }
    } catch (const std::exception&) {
        // Only an allocation can fail: the pushes made so far still go out.
    }
    return pushes;
}

bool RoomHandlers::TrySetScriptedMember(const std::string& roomId, const roomapi::Member& member,
                                        std::vector<Push>* pushes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = directory_.FindById(roomId);
    if (record == nullptr || !member.IsInitialized()) {
        return false;
    }
    bool joined = false;
    if (directory_.Admit(record, member, &joined) == RoomDirectory::Outcome::kFull) {
        return false;
    }
    if (joined) {
        record->scripted.insert(member.sessionid());
    }
    PushRoomEvent(*record, joined ? chat::MemberJoined : chat::MemberUpdated, {member}, false, record->Recipients(),
                  pushes);
    return true;
}

bool RoomHandlers::TryRemoveScriptedMember(const std::string& roomId, const std::string& sessionId,
                                           std::vector<Push>* pushes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = directory_.FindById(roomId);
    if (record == nullptr || record->scripted.count(sessionId) == 0) {
        return false;
    }
    RemoveMember(record, sessionId, pushes);
    return true;
}

void RoomHandlers::AddPublishedStream(const std::string& sessionId, const std::vector<std::string>& connectOptions,
                                      const std::string& streamId, std::vector<Push>* pushes) {
    const auto roomId = RoomMessages::ConnectOption(connectOptions, "room-id");
    if (!roomId) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = directory_.FindById(*roomId);
    if (record == nullptr) {
        return;
    }
    roomapi::Stream stream;
    stream.set_type(roomapi::User);
    const auto streamType = RoomMessages::ConnectOption(connectOptions, "member-stream-type");
    if (streamType == std::string("Presentation")) {
        stream.set_type(roomapi::Presentation);
    } else if (streamType == std::string("Audio")) {
        stream.set_type(roomapi::Audio);
    }
    stream.set_uri(StreamUri(streamId));
    stream.set_audiostate(roomapi::TrackEnabled);
    stream.set_videostate(roomapi::TrackEnabled);

    roomapi::Member member;
    if (const auto* existing = record->FindMember(sessionId)) {
        member = *existing;
    } else {
        member.set_sessionid(sessionId);
        member.set_screenname(sessionId);
        member.set_role(roomapi::Participant);
        member.set_state(roomapi::Active);
    }
    if (const auto screenName = RoomMessages::ConnectOption(connectOptions, "screen-name")) {
        member.set_screenname(*screenName);
    }
    static const std::map<std::string, roomapi::MemberRole> kRoomRoles = {{"Participant", roomapi::Participant},
                                                                          {"Moderator", roomapi::Moderator},
                                                                          {"Presenter", roomapi::Presenter},
                                                                          {"Audience", roomapi::Audience}};
    if (const auto role = RoomMessages::ConnectOption(connectOptions, "member-role")) {
        const auto found = kRoomRoles.find(*role);
        if (found != kRoomRoles.end()) {
            member.set_role(found->second);
        }
    }
    *member.add_streams() = stream;
    member.set_lastupdate(std::max(member.lastupdate() + 1, Now()));
    bool joined = false;
    if (directory_.Admit(record, member, &joined) == RoomDirectory::Outcome::kFull) {
        return;
    }
    PushRoomEvent(*record, joined ? chat::MemberJoined : chat::MemberUpdated, {member}, false,
                  record->Recipients(joined ? sessionId : std::string()), pushes);
}

bool RoomHandlers::TakeNotReady(const std::string& originStreamId) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (counts_.notReadySetups <= 0) {
        return false;
    }
    for (auto* record : directory_.All()) {
        for (const auto& member : record->members) {
            const bool published =
                std::any_of(member.streams().begin(), member.streams().end(), [&](const roomapi::Stream& stream) {
                    return RoomMessages::StreamIdOfUri(stream.uri()) == originStreamId;
                });
            if (published && KnobsApply(record->room.roomid(), member.sessionid())) {
                --counts_.notReadySetups;
                return true;
            }
        }
    }
    return false;
}

void RoomHandlers::WithdrawEndedStream(const std::string& streamId, std::vector<Push>* pushes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!knobs_.withdrawEndedStreams) {
        return;
    }
    const auto ended = [&](const roomapi::Stream& stream) {
        return RoomMessages::StreamIdOfUri(stream.uri()) == streamId;
    };
    for (auto* record : directory_.All()) {
        for (auto& member : record->members) {
            auto* streams = member.mutable_streams();
            if (!KnobsApply(record->room.roomid(), member.sessionid()) ||
                std::none_of(streams->begin(), streams->end(), ended)) {
                continue;
            }
            streams->erase(std::remove_if(streams->begin(), streams->end(), ended), streams->end());
            member.set_lastupdate(std::max(member.lastupdate() + 1, Now()));
            PushRoomEvent(*record, chat::MemberUpdated, {member}, false, record->Recipients(), pushes);
        }
    }
}

std::optional<chat::GetRoomInfoResponse> RoomHandlers::Inspect(const std::string& roomId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = directory_.FindById(roomId);
    if (record == nullptr) {
        return std::nullopt;
    }
    chat::GetRoomInfoResponse info;
    info.set_status(kRoomOk);
    *info.mutable_room() = record->room;
    for (const auto& member : record->members) {
        *info.add_members() = member;
    }
    return info;
}

}  // namespace testbackend
}  // namespace tavrin
