/*
 * Reads the operating system's clocks afresh on each call and keeps no state. The two Boost calls
 * differ in zone, local against UTC.
 */
#include "Common/Environment/TimeProvider.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace tavrin {
namespace environment {

std::time_t TimeProvider::GetTime() const {
    return std::time(nullptr);
}

boost::posix_time::ptime TimeProvider::GetPosixLocalTime() const {
    return boost::posix_time::microsec_clock::local_time();
}

boost::posix_time::ptime TimeProvider::GetPosixUniversalTime() const {
    return boost::posix_time::microsec_clock::universal_time();
}

// Cut to whole microseconds. Use it for measuring intervals: the steady clock never goes back,
// while the system clock can be reset.
ITimeProvider::SteadyClockTimePoint TimeProvider::GetSteadyClockTimePoint() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::steady_clock::now());
}

ITimeProvider::SystemClockTimePoint TimeProvider::GetSystemClockTimePoint() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace environment
}  // namespace tavrin
