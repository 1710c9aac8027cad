#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <ostream>
#include <set>
#include <utility>

namespace tavrin {
namespace pipeline {
namespace threading {

// Tracks the span from the smallest start to the largest end of a set of [start, end] entries that
// leave oldest first. Not thread-safe.
class TimeDifferenceCalculator {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    TimeDifferenceCalculator() = default;

    // Adds the entry unless the span with it would exceed the maximum; then writes the reason.
    bool TryAddIfResultingTimeDifferenceIsWithinBounds(const TimePoint& start, const TimePoint& end,
                                                       const Duration& maximum, std::ostream* reason);
    void AddEntry(const TimePoint& start, const TimePoint& end);
    // Removes the entry added earliest; fails with TavrinException when there is none.
    void EraseOldestEntry();
    // Largest end minus smallest start; 0 without entries.
    Duration GetTimeDifference() const;

private:
    using Points = std::multiset<TimePoint>;

    Points starts_;
    Points ends_;
    // Newest at the front, oldest at the back.
    std::deque<std::pair<Points::iterator, Points::iterator>> entries_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
