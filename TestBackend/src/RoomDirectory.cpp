#include "RoomDirectory.h"

#include <algorithm>

namespace tavrin {
namespace testbackend {

roomapi::Member* RoomRecord::FindMember(const std::string& sessionId) {
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const roomapi::Member& member) { return member.sessionid() == sessionId; });
    return found == members.end() ? nullptr : &*found;
}

std::vector<std::string> RoomRecord::Recipients(const std::string& except) const {
    std::vector<std::string> sessions;
    for (const auto& member : members) {
        if (member.sessionid() != except && scripted.count(member.sessionid()) == 0) {
            sessions.push_back(member.sessionid());
        }
    }
    return sessions;
}

RoomDirectory::RoomDirectory(size_t rooms, size_t membersPerRoom, size_t messagesPerRoom)
    : capacity_(rooms), membersPerRoom_(membersPerRoom), messagesPerRoom_(messagesPerRoom) {}

RoomRecord* RoomDirectory::Find(const std::string* roomId, const std::string* alias) {
    if (roomId != nullptr) {
        const auto found = rooms_.find(*roomId);
        return found == rooms_.end() ? nullptr : found->second.get();
    }
    if (alias != nullptr) {
        const auto found = aliases_.find(*alias);
        return found == aliases_.end() ? nullptr : rooms_.at(found->second).get();
    }
    return nullptr;
}

RoomDirectory::Outcome RoomDirectory::Create(const chat::Room& room, RoomRecord** record) {
    *record = nullptr;
    if (room.has_roomid()) {
        *record = FindById(room.roomid());
    }
    if (*record == nullptr && room.has_alias()) {
        *record = Find(nullptr, &room.alias());
    }
    if (*record != nullptr) {
        return Outcome::kExists;
    }
    if (rooms_.size() >= capacity_) {
        return Outcome::kFull;
    }
    auto created = std::make_unique<RoomRecord>(room, messagesPerRoom_);
    const std::string roomId = "room-" + std::to_string(++next_);
    created->room.set_roomid(roomId);
    if (room.has_alias()) {
        aliases_[room.alias()] = roomId;
    }
    *record = created.get();
    rooms_.emplace(roomId, std::move(created));
    return Outcome::kDone;
}

bool RoomDirectory::TryDescribe(RoomRecord* record, const chat::Room& room) {
    const std::string roomId = record->room.roomid();
    if (room.has_alias()) {
        const auto owner = aliases_.find(room.alias());
        if (owner != aliases_.end() && owner->second != roomId) {
            return false;
        }
    }
    if (record->room.has_alias()) {
        aliases_.erase(record->room.alias());
    }
    record->room = room;
    record->room.set_roomid(roomId);
    if (room.has_alias()) {
        aliases_[room.alias()] = roomId;
    }
    return true;
}

void RoomDirectory::Remove(const std::string& roomId) {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return;
    }
    if (found->second->room.has_alias()) {
        aliases_.erase(found->second->room.alias());
    }
    rooms_.erase(found);
}

RoomDirectory::Outcome RoomDirectory::Admit(RoomRecord* record, const roomapi::Member& member, bool* joined) {
    auto* existing = record->FindMember(member.sessionid());
    *joined = existing == nullptr;
    if (existing != nullptr) {
        *existing = member;
        return Outcome::kDone;
    }
    if (record->members.size() >= membersPerRoom_) {
        return Outcome::kFull;
    }
    record->members.push_back(member);
    return Outcome::kDone;
}

std::vector<RoomRecord*> RoomDirectory::RoomsOf(const std::string& sessionId) {
    std::vector<RoomRecord*> rooms;
    for (auto& entry : rooms_) {
        if (entry.second->FindMember(sessionId) != nullptr) {
            rooms.push_back(entry.second.get());
        }
    }
    return rooms;
}

std::vector<RoomRecord*> RoomDirectory::All() {
    std::vector<RoomRecord*> rooms;
    for (auto& entry : rooms_) {
        rooms.push_back(entry.second.get());
    }
    return rooms;
}

}  // namespace testbackend
}  // namespace tavrin
