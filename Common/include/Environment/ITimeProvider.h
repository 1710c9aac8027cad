#pragma once

#include <chrono>
#include <ctime>

// Declared only: callers of the two Posix clocks include <boost/date_time/posix_time/ptime.hpp>.
namespace boost {
namespace posix_time {
class ptime;
}
}  // namespace boost

namespace tavrin {
namespace environment {

// The replaceable clock: objects that need the time receive one so that tests can substitute it.
class ITimeProvider {
public:
    using SteadyClockTimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;
    using SystemClockTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    virtual ~ITimeProvider() = default;

    // Wall-clock seconds since 1970-01-01 UTC.
    virtual std::time_t GetTime() const = 0;
    virtual boost::posix_time::ptime GetPosixLocalTime() const = 0;
    virtual boost::posix_time::ptime GetPosixUniversalTime() const = 0;
    // The monotonic clock, truncated to whole microseconds.
    virtual SteadyClockTimePoint GetSteadyClockTimePoint() const = 0;
    virtual SystemClockTimePoint GetSystemClockTimePoint() const = 0;
};

}  // namespace environment
}  // namespace tavrin
