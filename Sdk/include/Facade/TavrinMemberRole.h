#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A room member's role. Numbered like the core's; crosses only through TavrinMemberRoleConverter.
enum class TavrinMemberRole : int64_t {
    Participant = 0,
    Moderator = 1,
    Presenter = 2,
    Audience = 3,
};

}  // namespace facade
}  // namespace tavrin
