#pragma once

#include "Common/Threading/WaitForStopEndedReason.h"

#include <chrono>

namespace tavrin {
namespace threading {

// Lets code running on a consumer thread sleep until its owner stops, someone unblocks it, or a
// time-out passes.
class IStopConditionVariable {
public:
    virtual ~IStopConditionVariable() = default;

    virtual WaitForStopEndedReason WaitForStop(const std::chrono::microseconds& duration) = 0;
    virtual void UnblockWaitingThreads() = 0;
};

}  // namespace threading
}  // namespace tavrin
