#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A room member's state. Numbered like the core's; crosses only through TavrinMemberStateConverter.
enum class TavrinMemberState : int64_t {
    Active = 0,
    Passive = 1,
    HandRaised = 2,
    Inactive = 3,
    Offline = 4,
};

}  // namespace facade
}  // namespace tavrin
