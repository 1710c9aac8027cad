#pragma once

#include "Sdk/Room/MemberRole.h"

#include <cstdint>
#include <unordered_map>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// How many members of a room hold each role.
struct GetRoomParticipantInfoResponseData {
    std::unordered_map<tavrin::room::MemberRole, uint64_t> ParticipantCounts;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
