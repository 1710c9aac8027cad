#pragma once

#include "FaultKnobs.h"
#include "RoomDirectory.h"
#include "RoomKnobs.h"
#include "SignallingHandlers.h"

#include "chat.pb.h"
#include "mq.pb.h"
#include "roomapi.pb.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// The backend's answers to the room, member and chat requests, one plain handler per message, over
// capped in-memory tables shared by every session; the rooms' events go to their members as pushes.
// Thread-safe; never throws.
class RoomHandlers {
public:
    using Connection = SignallingHandlers::Connection;
    using Push = SignallingHandlers::Push;
    using Reply = SignallingHandlers::Reply;

    struct Settings {
        // Rooms, members per room and chat messages per room; requests that would exceed the first two
        // are answered "capacity", the oldest message goes for a new one.
        size_t rooms = 1024;
        size_t membersPerRoom = 1024;
        size_t messagesPerRoom = 256;
    };

    explicit RoomHandlers(Settings settings);

    // True for the types that `Handle` answers: the requests of package "chat".
    static bool Serves(const std::string& type);
    // `knobs` are the backend's faults for this request: only their status word is played here.
    Reply Handle(const Connection& connection, const mq::Request& request, const FaultKnobs& knobs);

    // The room faults played from now on, their counts started anew.
    void SetKnobs(RoomKnobs knobs);
    // The session leaves every room it is in, as a closed session does.
    std::vector<Push> Leave(const std::string& sessionId);

    // A member without a session, added to the room or changed, as if it had joined or updated itself.
    // False when there is no such room or the room is full.
    bool TrySetScriptedMember(const std::string& roomId, const roomapi::Member& member, std::vector<Push>* pushes);
    bool TryRemoveScriptedMember(const std::string& roomId, const std::string& sessionId, std::vector<Push>* pushes);

    // A stream published with connect options naming a room ("room-id", "member-role", "screen-name",
    // "member-stream-type"): the publishing session becomes a member of that room with the stream, or
    // gets the stream added. Nothing happens without a "room-id" option or with an unknown room.
    void AddPublishedStream(const std::string& sessionId, const std::vector<std::string>& connectOptions,
                            const std::string& streamId, std::vector<Push>* pushes);
    // True when the setup of a subscription to `originStreamId`, a stream of a room member, is to be
    // answered "not-ready"; uses up one of the knobs' count.
    bool TakeNotReady(const std::string& originStreamId);
    // Under the knob that asks for it, takes the ended stream off every member that has it.
    void WithdrawEndedStream(const std::string& streamId, std::vector<Push>* pushes);

    // The room's description and members as they are now; nothing for an unknown room.
    std::optional<chat::GetRoomInfoResponse> Inspect(const std::string& roomId);

    // The stream URI under which a member publishes the stream.
    static std::string StreamUri(const std::string& streamId);

private:
    struct Counts {
        int conflicts = 0;
        int notAMember = 0;
        int failedFetches = 0;
        int notReadySetups = 0;
    };

    Reply CreateRoom(const Connection& connection, const mq::Request& request);
    Reply GetRoomInfo(const Connection& connection, const mq::Request& request);
    Reply DestroyRoom(const Connection& connection, const mq::Request& request);
    Reply UpdateRoom(const Connection& connection, const mq::Request& request);
    Reply JoinRoom(const Connection& connection, const mq::Request& request);
    Reply LeaveRoom(const Connection& connection, const mq::Request& request);
    Reply UpdateMember(const Connection& connection, const mq::Request& request);
    Reply GetRoomParticipantInfo(const Connection& connection, const mq::Request& request);
    Reply SendMessageToRoom(const Connection& connection, const mq::Request& request);
    Reply FetchRoomConversation(const Connection& connection, const mq::Request& request);

    // The room a request names, and the knobs that apply to it with the requesting session.
    bool KnobsApply(const std::string& roomId, const std::string& sessionId) const;
    // Sends the answer as the knobs say: at once, later, or not at all.
    Reply Answer(const Connection& connection, const mq::Request& request, const std::string& roomId,
                 const google::protobuf::MessageLite& answer, std::vector<Push> pushes = {}) const;
    // The event, to each recipient, as the knobs of the room say.
    void PushEvent(const RoomRecord& record, const google::protobuf::MessageLite& event,
                   const google::protobuf::MessageLite& unknownRoomEvent, const std::vector<std::string>& recipients,
                   std::vector<Push>* pushes) const;
    void PushRoomEvent(const RoomRecord& record, chat::RoomEventType type, const std::vector<roomapi::Member>& members,
                       bool withRoom, const std::vector<std::string>& recipients, std::vector<Push>* pushes) const;
    void RemoveMember(RoomRecord* record, const std::string& sessionId, std::vector<Push>* pushes);
    static int64_t Now();

    RoomKnobs knobs_;
    mutable std::mutex mutex_;
    RoomDirectory directory_;
    Counts counts_;
};

}  // namespace testbackend
}  // namespace tavrin
