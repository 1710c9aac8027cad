#pragma once

#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryTimeSeriesType.h"

#include "Common/Observable/IObservable.h"

#include <exception>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Where transmitted metrics are observed locally, by metric type. Values arrive on the transmitting thread.
class ITelemetryMetricObserver {
public:
    virtual ~ITelemetryMetricObserver() = default;

    virtual std::shared_ptr<observable::IObservable<TelemetryMetric, std::exception>> ObserveMetric(
        const TelemetryTimeSeriesType& type) const = 0;
    // An observer that passes on only the metrics the filter accepts.
    virtual std::shared_ptr<ITelemetryMetricObserver> Decorate(
        std::function<bool(const TelemetryMetric&)>&& filter) const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
