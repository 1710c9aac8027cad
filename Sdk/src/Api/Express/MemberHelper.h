#pragma once

#include "Sdk/Room/Member.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class MemberHelper {
public:
    // From the screen name: 0 when it holds "primary", else 1 when it holds "alternate", else 2, ignoring
    // case. Lower is preferred.
    static int GetPriority(const tavrin::room::Member& member);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
