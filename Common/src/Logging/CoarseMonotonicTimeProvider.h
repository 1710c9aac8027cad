#pragma once

#include "Common/Environment/TimeProvider.h"

#include <cstdint>
#include <ctime>

namespace tavrin {
namespace logging {

// The system clocks, with the steady clock read as of the last kernel tick (CLOCK_MONOTONIC_COARSE):
// the timebase of std::chrono::steady_clock, a few milliseconds behind it at most, at a fraction of
// the cost of a reading. Log throttles read it; their intervals are far longer than a tick.
class CoarseMonotonicTimeProvider final : public environment::TimeProvider {
public:
    SteadyClockTimePoint GetSteadyClockTimePoint() const override;

    // The same reading in microseconds, without the virtual call.
    static int64_t NowMicroseconds() {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
    }
};

}  // namespace logging
}  // namespace tavrin
