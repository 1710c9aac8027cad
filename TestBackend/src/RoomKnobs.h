#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace tavrin {
namespace testbackend {

// Faults the backend plays on the room and chat requests of one room or one session (of every room or
// session while the field is empty). The defaults play none. Counts are used up by the requests they
// apply to and start again when the knobs are set again.
struct RoomKnobs {
    std::string roomId;
    std::string sessionId;

    // "chat.UpdateMember" answers "conflict", with the stored last update, this many times.
    int conflicts = 0;
    // "chat.SendMessageToRoom" answers "not-a-member" this many times.
    int notAMember = 0;
    // "chat.FetchRoomConversation" answers `failedFetchStatus` this many times.
    int failedFetches = 0;
    std::string failedFetchStatus = "failed";
    // The setup of a subscription to a member's stream answers "not-ready" this many times.
    int notReadySetups = 0;
    // A member's stream that its publisher ends is also taken off the member, and the change pushed.
    bool withdrawEndedStreams = false;

    // Requests of these types are handled but not answered.
    std::set<std::string> silentTypes;
    // Answers to requests of these types are sent after `replyDelay`.
    std::set<std::string> delayedTypes;
    std::chrono::milliseconds replyDelay{0};
    // Answers every request of `statusType` (of every room and chat type while empty) with this status
    // instead; the tables stay as they were.
    std::optional<std::string> statusWord;
    std::string statusType;
    // A join answer without its room, or without the joiner's own record.
    bool joinWithoutRoom = false;
    bool joinWithoutSelf = false;

    // Room and conversation events: sent after this delay, sent twice, or each preceded by the same
    // event for a room that does not exist.
    std::chrono::milliseconds eventDelay{0};
    bool repeatEvents = false;
    bool unknownRoomEvents = false;
    // The history answer follows a conversation event that carries its newest message.
    bool eventsBeforeHistory = false;

    bool AppliesTo(const std::string& room, const std::string& session) const {
        return (roomId.empty() || roomId == room) && (sessionId.empty() || sessionId == session);
    }
};

}  // namespace testbackend
}  // namespace tavrin
