#pragma once

#include "Sdk/Room/MemberRole.h"

#include <ostream>
#include <unordered_map>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// The participants of a room per role, as the backend reports them; empty means no information.
struct RoomParticipantInfoData {
    std::unordered_map<tavrin::room::MemberRole, unsigned long> ParticipantCounts;

    // Everybody but the presenters.
    unsigned long GetEstimatedSize() const;
};

std::ostream& operator<<(std::ostream& stream, const RoomParticipantInfoData& data);

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
