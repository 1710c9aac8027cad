#include "Logging/CoarseMonotonicTimeProvider.h"

#include <ctime>

namespace tavrin {
namespace logging {

environment::ITimeProvider::SteadyClockTimePoint CoarseMonotonicTimeProvider::GetSteadyClockTimePoint() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return SteadyClockTimePoint(std::chrono::microseconds(int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000));
}

}  // namespace logging
}  // namespace tavrin
