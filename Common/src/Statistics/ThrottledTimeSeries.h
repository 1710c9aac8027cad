#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Threading/ThreadAsserter.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace statistics {

// Passes at most one point per minimum duration (steady clock) to the wrapped series; earlier
// points are dropped silently. Confined to one thread.
class ThrottledTimeSeries : public std::enable_shared_from_this<ThrottledTimeSeries>, public ITimeSeries {
public:
    ThrottledTimeSeries(const std::shared_ptr<ITimeSeries>& timeSeries,
                        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                        const std::chrono::microseconds& minDurationBetweenPointAdds);

    void VisitPoints(const PointVisitor& visitor, StatisticsVisitOptions options) const override {
        timeSeries_->VisitPoints(visitor, options);
    }
    bool CanAddPoint() const override;
    void AddPoint(Point&& point) override;
    size_t GetNumberOfPoints() const override { return timeSeries_->GetNumberOfPoints(); }

    std::shared_ptr<Metric> GetMetric() const override { return timeSeries_->GetMetric(); }
    std::shared_ptr<MonitoredResource> GetMonitoredResource() const override {
        return timeSeries_->GetMonitoredResource();
    }
    MetricKind GetMetricKind() const override { return timeSeries_->GetMetricKind(); }
    ValueType GetValueType() const override { return timeSeries_->GetValueType(); }

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<ITimeSeries> timeSeries_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::chrono::microseconds minDurationBetweenPointAdds_;
    threading::ThreadAsserter threadAsserter_;
    environment::ITimeProvider::SteadyClockTimePoint lastPointAdded_;
};

}  // namespace statistics
}  // namespace tavrin
