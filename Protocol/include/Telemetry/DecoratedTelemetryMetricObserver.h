#pragma once

#include "Protocol/Telemetry/ITelemetryMetricObserver.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Narrows another observer to the metrics its filter accepts; filters of nested decorations all apply,
// the innermost first.
class DecoratedTelemetryMetricObserver final : public ITelemetryMetricObserver,
                                               public std::enable_shared_from_this<DecoratedTelemetryMetricObserver> {
public:
    DecoratedTelemetryMetricObserver(std::function<bool(const TelemetryMetric&)>&& filter,
                                     std::shared_ptr<const ITelemetryMetricObserver> decorated);

    std::shared_ptr<observable::IObservable<TelemetryMetric, std::exception>> ObserveMetric(
        const TelemetryTimeSeriesType& type) const override;
    std::shared_ptr<ITelemetryMetricObserver> Decorate(
        std::function<bool(const TelemetryMetric&)>&& filter) const override;

private:
    const std::function<bool(const TelemetryMetric&)> filter_;
    const std::shared_ptr<const ITelemetryMetricObserver> decorated_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
