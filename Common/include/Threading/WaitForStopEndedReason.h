/*
 * Tells a waiting caller which of three events ended its wait.
 */
#pragma once

#include <cstdint>

namespace tavrin {
namespace threading {

enum class WaitForStopEndedReason : int32_t {
    TimedOut = 0,
    StopRequested = 1,
    Unblocked = 2,
};

}  // namespace threading
}  // namespace tavrin
