#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/IPointCollection.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/Point.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace statistics {

class TimeSeriesRegistry;

// Collects the description of one time series, builds it and registers it under the namespace of
// the factory that made the builder. A build consumes the labels; the rest stays for the next one.
class TimeSeriesBuilder {
public:
    // The monitored-resource label that carries the series' unit.
    static const char* const kUnitString;

    TimeSeriesBuilder(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                      const std::shared_ptr<TimeSeriesRegistry>& registry, const std::string& seriesNamespace);

    TimeSeriesBuilder(TimeSeriesBuilder&&) = default;
    TimeSeriesBuilder& operator=(TimeSeriesBuilder&&) = default;

    TimeSeriesBuilder& WithMetricType(const std::string& metricType);
    TimeSeriesBuilder& WithMonitoredResourceType(const std::string& monitoredResourceType);
    TimeSeriesBuilder& WithMetricKind(MetricKind metricKind);
    TimeSeriesBuilder& WithValueType(ValueType valueType);
    TimeSeriesBuilder& WithUnitType(UnitType unitType);
    TimeSeriesBuilder& WithMonitoredResourceLabel(const std::string& key, const std::string& value);
    // The built series passes at most one point per duration.
    TimeSeriesBuilder& WithMinDurationBetweenPointAdds(std::chrono::microseconds duration);
    TimeSeriesBuilder& AddPoint(Point&& point);
    // Copies the description and the points of the series; labels already set here win.
    TimeSeriesBuilder& WithTimeSeries(const std::shared_ptr<ITimeSeries>& timeSeries);

    std::shared_ptr<ITimeSeries> BuildTimeSeries();
    std::shared_ptr<ITimeSeries> BuildTimeSeries(const std::shared_ptr<IPointCollection>& pointCollection);

    // Builds the series, hands it out through *timeSeries and registers it under the key within
    // this builder's namespace. The handle is empty when the registry refused the key.
    std::unique_ptr<disposable::IDisposable> BuildTimeSeriesAndAddToRegistry(const TimeSeriesLookupKey& key,
                                                                             std::shared_ptr<ITimeSeries>* timeSeries);

private:
    std::shared_ptr<environment::ITimeProvider> timeProvider_;
    std::shared_ptr<TimeSeriesRegistry> registry_;
    std::string namespace_;
    boost::optional<std::string> metricType_;
    boost::optional<std::string> monitoredResourceType_;
    boost::optional<MetricKind> metricKind_;
    boost::optional<ValueType> valueType_;
    boost::optional<UnitType> unitType_;
    std::map<std::string, std::string> metricLabels_;
    std::map<std::string, std::string> monitoredResourceLabels_;
    std::vector<Point> points_;
    boost::optional<std::chrono::microseconds> minDurationBetweenPointAdds_;
};

}  // namespace statistics
}  // namespace tavrin
