#include "Api/Room/RoomMemberIndex.h"

#include "Api/Room/Member.h"

#include <functional>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

RoomMemberIndex::RoomMemberIndex(tavrin::room::Room::Members members) : members_(std::move(members)) {
    size_t capacity = 8;
    while (capacity < members_.size() * 2) {
        capacity *= 2;
    }
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (const auto& listed : members_) {
        auto* member = static_cast<Member*>(listed.get());
        if (member == nullptr) {
            continue;
        }
        const size_t hash = member->HashSessionId();
        size_t position = hash & mask_;
        while (slots_[position].member != nullptr) {
            // A later member with a session id already indexed stays out.
            if (slots_[position].hash == hash && slots_[position].member->HasSessionId(member->GetSessionId())) {
                member = nullptr;
                break;
            }
            position = (position + 1) & mask_;
        }
        if (member != nullptr) {
            slots_[position] = Slot{hash, member};
        }
    }
}

Member* RoomMemberIndex::Find(const std::string& sessionId) const {
    const size_t hash = std::hash<std::string>()(sessionId);
    for (size_t position = hash & mask_; slots_[position].member != nullptr; position = (position + 1) & mask_) {
        if (slots_[position].hash == hash && slots_[position].member->HasSessionId(sessionId)) {
            return slots_[position].member;
        }
    }
    return nullptr;
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
