#pragma once

#include "ChatHistory.h"

#include "chat.pb.h"
#include "roomapi.pb.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// One room as the backend keeps it: its description (with the id the backend gave it), its members in
// the order they joined, and its chat.
struct RoomRecord {
    RoomRecord(chat::Room description, size_t messages) : room(std::move(description)), history(messages) {}

    // Nothing when the session is no member.
    roomapi::Member* FindMember(const std::string& sessionId);
    // The sessions that hear of the room's events: every member but the scripted ones and `except`.
    std::vector<std::string> Recipients(const std::string& except = std::string()) const;

    chat::Room room;
    std::vector<roomapi::Member> members;
    // Members added by a test rather than by a session: they hear nothing.
    std::set<std::string> scripted;
    ChatHistory history;
};

// The rooms by id and by alias, in capped tables. Not thread-safe.
class RoomDirectory {
public:
    enum class Outcome { kDone, kExists, kFull };

    RoomDirectory(size_t rooms, size_t membersPerRoom, size_t messagesPerRoom);

    // By id when one is given, else by alias; nothing when neither finds a room.
    RoomRecord* Find(const std::string* roomId, const std::string* alias);
    RoomRecord* FindById(const std::string& roomId) { return Find(&roomId, nullptr); }
    // Stores a new room under a new id; a room with the given id or alias is left as it is. `*record`
    // is the new room or the existing one.
    Outcome Create(const chat::Room& room, RoomRecord** record);
    // Takes the new description, keeping the room's id; false, and nothing changed, when its alias is
    // another room's.
    bool TryDescribe(RoomRecord* record, const chat::Room& room);
    void Remove(const std::string& roomId);
    // Adds the member, or replaces the member's record; kFull when the room holds its capacity.
    Outcome Admit(RoomRecord* record, const roomapi::Member& member, bool* joined);
    std::vector<RoomRecord*> RoomsOf(const std::string& sessionId);
    std::vector<RoomRecord*> All();

private:
    const size_t capacity_;
    const size_t membersPerRoom_;
    const size_t messagesPerRoom_;
    std::map<std::string, std::unique_ptr<RoomRecord>> rooms_;
    std::map<std::string, std::string> aliases_;
    uint64_t next_ = 0;
};

}  // namespace testbackend
}  // namespace tavrin
