#pragma once

#include "Common/System/IPrintable.h"

#include <chrono>

#include <boost/optional.hpp>

namespace tavrin {
namespace statistics {

// The time a point covers: an end time and, optionally, a start time (system clock, microseconds).
class TimeInterval : public system::IPrintable {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    explicit TimeInterval(TimePoint&& endTime);
    // An end before the start is reported (log-only) and kept as given.
    TimeInterval(TimePoint&& endTime, TimePoint&& startTime);

    TimeInterval(const TimeInterval&) = default;
    TimeInterval& operator=(const TimeInterval&) = default;

    const TimePoint& GetEndTime() const { return endTime_; }
    const boost::optional<TimePoint>& GetStartTime() const { return startTime_; }

    // "TimeInterval[StartTime=<Zulu or N/A>, EndTime=<Zulu>]".
    void Print(std::ostream* stream) const override;

private:
    TimePoint endTime_;
    boost::optional<TimePoint> startTime_;
};

}  // namespace statistics
}  // namespace tavrin
