/*
 * Wraps the static coarse reading, a count of microseconds, in the time point type of the
 * interface.
 */
#include "Logging/CoarseMonotonicTimeProvider.h"

namespace tavrin {
namespace logging {

environment::ITimeProvider::SteadyClockTimePoint CoarseMonotonicTimeProvider::GetSteadyClockTimePoint() const {
    return SteadyClockTimePoint(std::chrono::microseconds(NowMicroseconds()));
}

}  // namespace logging
}  // namespace tavrin
