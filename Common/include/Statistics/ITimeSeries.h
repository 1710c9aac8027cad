#pragma once

#include "Common/Statistics/IPointCollection.h"
#include "Common/Statistics/Metric.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/MonitoredResource.h"
#include "Common/Statistics/ValueType.h"

#include <memory>

namespace tavrin {
namespace statistics {

// A metric measured on a monitored resource, with its latest point.
class ITimeSeries : public IPointCollection {
public:
    virtual std::shared_ptr<Metric> GetMetric() const = 0;
    virtual std::shared_ptr<MonitoredResource> GetMonitoredResource() const = 0;
    virtual MetricKind GetMetricKind() const = 0;
    virtual ValueType GetValueType() const = 0;
};

}  // namespace statistics
}  // namespace tavrin
