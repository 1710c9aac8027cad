#include "Statistics/TimeSeries.h"

#include <utility>

namespace tavrin {
namespace statistics {

TimeSeries::TimeSeries(std::shared_ptr<Metric> metric, std::shared_ptr<MonitoredResource> monitoredResource,
                       MetricKind metricKind, ValueType valueType, std::shared_ptr<IPointCollection> pointCollection)
    : metric_(std::move(metric)),
      monitoredResource_(std::move(monitoredResource)),
      metricKind_(metricKind),
      valueType_(valueType),
      pointCollection_(std::move(pointCollection)) {}

void TimeSeries::Print(std::ostream* stream) const {
    *stream << "TimeSeries[Metric=" << *metric_ << ", MonitoredResource=" << *monitoredResource_
            << ", MetricKind=" << metricKind_ << ", ValueType=" << valueType_ << ", " << *pointCollection_ << "]";
}

}  // namespace statistics
}  // namespace tavrin
