#pragma once

#include "Common/Statistics/StatsValue.h"
#include "Common/Statistics/TimeInterval.h"
#include "Common/System/IPrintable.h"

namespace tavrin {
namespace statistics {

// One value of a time series and the time it covers; a small value without heap use.
class Point : public system::IPrintable {
public:
    Point(const StatsValue& value, const TimeInterval& timeInterval) : value_(value), timeInterval_(timeInterval) {}

    Point(const Point&) = default;
    Point& operator=(const Point&) = default;

    const StatsValue& GetValue() const { return value_; }
    const TimeInterval& GetTimeInterval() const { return timeInterval_; }

    // "Point[Value=<value>, TimeInterval=<interval>]".
    void Print(std::ostream* stream) const override {
        *stream << "Point[Value=" << value_ << ", TimeInterval=" << timeInterval_ << "]";
    }

private:
    StatsValue value_;
    TimeInterval timeInterval_;
};

}  // namespace statistics
}  // namespace tavrin
