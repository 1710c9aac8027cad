#include "Common/Statistics/TimeSeriesBuilder.h"

#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/Checks.h"
#include "Statistics/PointCollection.h"
#include "Statistics/ThrottledTimeSeries.h"
#include "Statistics/TimeSeries.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace statistics {

const char* const TimeSeriesBuilder::kUnitString = "unit";

TimeSeriesBuilder::TimeSeriesBuilder(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                     const std::shared_ptr<TimeSeriesRegistry>& registry,
                                     const std::string& seriesNamespace)
    : timeProvider_(timeProvider), registry_(registry), namespace_(seriesNamespace) {}

TimeSeriesBuilder& TimeSeriesBuilder::WithMetricType(const std::string& metricType) {
    metricType_ = metricType;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithMonitoredResourceType(const std::string& monitoredResourceType) {
    monitoredResourceType_ = monitoredResourceType;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithMetricKind(MetricKind metricKind) {
    metricKind_ = metricKind;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithValueType(ValueType valueType) {
    valueType_ = valueType;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithUnitType(UnitType unitType) {
    unitType_ = unitType;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithMonitoredResourceLabel(const std::string& key, const std::string& value) {
    monitoredResourceLabels_[key] = value;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithMinDurationBetweenPointAdds(std::chrono::microseconds duration) {
    minDurationBetweenPointAdds_ = duration;
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::AddPoint(Point&& point) {
    points_.push_back(std::move(point));
    return *this;
}

TimeSeriesBuilder& TimeSeriesBuilder::WithTimeSeries(const std::shared_ptr<ITimeSeries>& timeSeries) {
    const auto metric = timeSeries->GetMetric();
    const auto resource = timeSeries->GetMonitoredResource();
    metricType_ = metric->GetType();
    monitoredResourceType_ = resource->GetType();
    metricKind_ = timeSeries->GetMetricKind();
    valueType_ = timeSeries->GetValueType();
    for (const auto& label : metric->GetLabels()) {
        metricLabels_.emplace(label.first, label.second);
    }
    for (const auto& label : resource->GetLabels()) {
        if (label.first == kUnitString) {
            unitType_ = FromString<UnitType>(label.second);
        } else {
            monitoredResourceLabels_.emplace(label.first, label.second);
        }
    }
    timeSeries->VisitPoints([this](const Point& point, StatisticsVisitOptions) { points_.push_back(point); },
                            StatisticsVisitOptions());
    return *this;
}

std::shared_ptr<ITimeSeries> TimeSeriesBuilder::BuildTimeSeries() {
    TAVRIN_CHECK(metricKind_, "MetricKind needs to be set to build a TimeSeries");
    return BuildTimeSeries(std::make_shared<PointCollection>(*metricKind_));
}

std::shared_ptr<ITimeSeries> TimeSeriesBuilder::BuildTimeSeries(
    const std::shared_ptr<IPointCollection>& pointCollection) {
    TAVRIN_CHECK(metricType_ && monitoredResourceType_ && metricKind_ && unitType_ && valueType_,
                 "Not all the necessary values were set to build a TimeSeries");
    std::ostringstream unit;
    unit << *unitType_;
    monitoredResourceLabels_[kUnitString] = unit.str();
    auto resource = std::make_shared<MonitoredResource>(*monitoredResourceType_, std::move(monitoredResourceLabels_));
    monitoredResourceLabels_.clear();
    auto metric = std::make_shared<Metric>(*metricType_, std::move(metricLabels_));
    metricLabels_.clear();
    auto series = std::make_shared<TimeSeries>(std::move(metric), std::move(resource), *metricKind_, *valueType_,
                                               pointCollection);
    for (const Point& point : points_) {
        series->AddPoint(Point(point));
    }
    if (minDurationBetweenPointAdds_) {
        return std::make_shared<ThrottledTimeSeries>(series, timeProvider_, *minDurationBetweenPointAdds_);
    }
    return series;
}

std::unique_ptr<disposable::IDisposable> TimeSeriesBuilder::BuildTimeSeriesAndAddToRegistry(
    const TimeSeriesLookupKey& key, std::shared_ptr<ITimeSeries>* timeSeries) {
    const std::string metricType = metricType_ ? *metricType_ : std::string();
    TAVRIN_CHECK(metricType == key.GetSeriesName(),
                 "Metric name [" << metricType << "] should match the key name [" << key.GetSeriesName() << "]");
    TAVRIN_CHECK(metricKind_, "Not all the necessary values were set to build a TimeSeries");
    *timeSeries = BuildTimeSeries(std::make_shared<PointCollection>(*metricKind_));
    const TimeSeriesLookupKey registryKey =
        key.WithNamespace(TimeSeriesLookupKey::AppendFragments(namespace_, key.GetSeriesNamespace()));
    return registry_->PutTimeSeries(registryKey, *timeSeries);
}

}  // namespace statistics
}  // namespace tavrin
