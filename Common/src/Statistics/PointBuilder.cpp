#include "Common/Statistics/PointBuilder.h"

#include "Common/System/Checks.h"

#include <limits>

namespace tavrin {
namespace statistics {

PointBuilder::PointBuilder(const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : timeProvider_(timeProvider) {}

PointBuilder& PointBuilder::WithMetricKind(MetricKind metricKind) {
    TAVRIN_CHECK(!value_, "This method shouldn't be called if the IStatsValue is already set");
    metricKind_ = metricKind;
    return *this;
}

PointBuilder& PointBuilder::WithValue(const StatsValue& value) {
    TAVRIN_CHECK(!value_, "This method shouldn't be called if the IStatsValue is already set");
    value_ = value;
    return *this;
}

PointBuilder& PointBuilder::WithIntegerStatsValue(int64_t value) {
    return WithValue(StatsValue::FromInteger(value, metricKind_));
}

PointBuilder& PointBuilder::WithUnsignedIntegerStatsValue(uint64_t value) {
    constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return WithValue(StatsValue::FromInteger(static_cast<int64_t>(value > kLargest ? kLargest : value), metricKind_));
}

PointBuilder& PointBuilder::WithDoubleStatsValue(double value) {
    return WithValue(StatsValue::FromDouble(value, metricKind_));
}

PointBuilder& PointBuilder::WithStringStatsValue(const char* value) {
    return WithValue(StatsValue::FromString(value, metricKind_));
}

PointBuilder& PointBuilder::WithEndTime(const TimePoint& endTime) {
    endTime_ = endTime;
    return *this;
}

PointBuilder& PointBuilder::WithStartTime(const TimePoint& startTime) {
    startTime_ = startTime;
    return *this;
}

Point PointBuilder::BuildPoint() const {
    TAVRIN_CHECK(value_, "This method shouldn't be called if the IStatsValue isn't set");
    TimePoint endTime = endTime_ ? *endTime_ : timeProvider_->GetSystemClockTimePoint();
    if (!startTime_) {
        return Point(*value_, TimeInterval(std::move(endTime)));
    }
    TimePoint startTime = *startTime_;
    return Point(*value_, TimeInterval(std::move(endTime), std::move(startTime)));
}

}  // namespace statistics
}  // namespace tavrin
