/*
 * Keeps the starts and the ends of the entries in two sorted multisets, so the smallest start and
 * the largest end are read from their edges even when entries overlap or arrive out of order. A
 * deque remembers the order of insertion as pairs of iterators into both sets, which lets the
 * oldest entry go without a search. All three containers must change together, or the deque would
 * hold dangling iterators.
 */
#include "TimeDifferenceCalculator.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace pipeline {
namespace threading {

bool TimeDifferenceCalculator::TryAddIfResultingTimeDifferenceIsWithinBounds(const TimePoint& start,
                                                                             const TimePoint& end,
                                                                             const Duration& maximum,
                                                                             std::ostream* reason) {
    // An empty calculator takes its first entry however long it is.
    if (!entries_.empty()) {
        const int64_t lowest = std::min(start, *starts_.begin()).time_since_epoch().count();
        const int64_t highest = std::max(end, *ends_.rbegin()).time_since_epoch().count();
        // With an entry [0, 20] and a maximum of 40, adding [30, 50] fails since 0 + 40 < 50; an
        // end of exactly 40 would pass.
        if (math::SaturatingAdd(lowest, maximum.count()) < highest) {
            *reason << "Time difference [" << math::SaturatingSubtract(highest, lowest) << "us"
                    << "] is greater than max time difference duration [" << maximum.count() << "us"
                    << "]";
            return false;
        }
    }
    AddEntry(start, end);
    return true;
}

void TimeDifferenceCalculator::AddEntry(const TimePoint& start, const TimePoint& end) {
    // multiset::insert places an equal value after those already present.
    const auto startPosition = starts_.insert(start);
    const auto endPosition = ends_.insert(end);
    entries_.emplace_front(startPosition, endPosition);
}

void TimeDifferenceCalculator::EraseOldestEntry() {
    TAVRIN_CHECK_AT_LEVEL(!entries_.empty(), ::tavrin::logging::LogLevel::Warn,
                          "Programming error: This method should never be called with an empty stack. Check logic in "
                          "TryAddIfResultingTimeDifferenceIsWithinBounds");
    const auto oldest = entries_.back();
    // Erasing by iterator removes just this entry's point; erasing by value would also remove
    // equal points that belong to newer entries.
    starts_.erase(oldest.first);
    ends_.erase(oldest.second);
    entries_.pop_back();
}

TimeDifferenceCalculator::Duration TimeDifferenceCalculator::GetTimeDifference() const {
    if (entries_.empty()) {
        return Duration(0);
    }
    return Duration(math::SaturatingSubtract(ends_.rbegin()->time_since_epoch().count(),
                                             starts_.begin()->time_since_epoch().count()));
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
