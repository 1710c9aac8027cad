#pragma once

#include "Sdk/Room/Room.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

class Member;

// A room's member list with a look-up by session id, for the member-list operations that match incoming
// records against the members held. Built in one pass with two allocations, whatever the list's length,
// and without copying a session id; the first member of a session id wins, as in the list's map. Every
// element must be the SDK's own member (the self member or one a room made).
class RoomMemberIndex {
public:
    explicit RoomMemberIndex(tavrin::room::Room::Members members);

    // The first member listed with that session id, or null.
    Member* Find(const std::string& sessionId) const;
    const tavrin::room::Room::Members& GetMembers() const { return members_; }

private:
    struct Slot {
        size_t hash = 0;
        Member* member = nullptr;
    };

    const tavrin::room::Room::Members members_;
    // Open addressing with linear probing, at most half full.
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
