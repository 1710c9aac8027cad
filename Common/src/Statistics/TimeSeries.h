#pragma once

#include "Common/Statistics/ITimeSeries.h"

#include <memory>

namespace tavrin {
namespace statistics {

// A metric, its monitored resource, kind and value type over a point collection.
class TimeSeries : public ITimeSeries {
public:
    TimeSeries(std::shared_ptr<Metric> metric, std::shared_ptr<MonitoredResource> monitoredResource,
               MetricKind metricKind, ValueType valueType, std::shared_ptr<IPointCollection> pointCollection);

    void VisitPoints(const PointVisitor& visitor, StatisticsVisitOptions options) const override {
        pointCollection_->VisitPoints(visitor, options);
    }
    bool CanAddPoint() const override { return pointCollection_->CanAddPoint(); }
    void AddPoint(Point&& point) override { pointCollection_->AddPoint(std::move(point)); }
    size_t GetNumberOfPoints() const override { return pointCollection_->GetNumberOfPoints(); }

    std::shared_ptr<Metric> GetMetric() const override { return metric_; }
    std::shared_ptr<MonitoredResource> GetMonitoredResource() const override { return monitoredResource_; }
    MetricKind GetMetricKind() const override { return metricKind_; }
    ValueType GetValueType() const override { return valueType_; }

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<Metric> metric_;
    const std::shared_ptr<MonitoredResource> monitoredResource_;
    const MetricKind metricKind_;
    const ValueType valueType_;
    const std::shared_ptr<IPointCollection> pointCollection_;
};

}  // namespace statistics
}  // namespace tavrin
