#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/Point.h"
#include "Common/Statistics/StatsValue.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace statistics {

// Builds one point: the metric kind first (GAUGE by default), then one value, then optionally the
// times. The kind and the value cannot change once a value is set.
class PointBuilder {
public:
    using TimePoint = TimeInterval::TimePoint;

    explicit PointBuilder(const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    PointBuilder& WithMetricKind(MetricKind metricKind);
    PointBuilder& WithIntegerStatsValue(int64_t value);
    // Kept as INT64, clamped to its largest value.
    PointBuilder& WithUnsignedIntegerStatsValue(uint64_t value);
    PointBuilder& WithDoubleStatsValue(double value);
    // The text is not copied: it must outlive every copy of the point.
    PointBuilder& WithStringStatsValue(const char* value);
    PointBuilder& WithEndTime(const TimePoint& endTime);
    PointBuilder& WithStartTime(const TimePoint& startTime);

    // The point; without an end time it ends now (system clock). The builder keeps its state.
    Point BuildPoint() const;

private:
    PointBuilder& WithValue(const StatsValue& value);

    std::shared_ptr<environment::ITimeProvider> timeProvider_;
    MetricKind metricKind_ = MetricKind::GAUGE;
    boost::optional<TimePoint> endTime_;
    boost::optional<TimePoint> startTime_;
    boost::optional<StatsValue> value_;
};

}  // namespace statistics
}  // namespace tavrin
