#pragma once

#include "Sdk/Room/Member.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class MemberHelper {
public:
    // From the screen name: 0 when it holds "primary", else 1 when it holds "alternate", else 2, ignoring
    // case. Lower is preferred.
    static int GetPriority(const tavrin::room::Member& member);
    // Whether the member's session id is the given one, without a copy of the room's own members' ids.
    static bool HasSessionId(const tavrin::room::Member& member, const std::string& sessionId);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
