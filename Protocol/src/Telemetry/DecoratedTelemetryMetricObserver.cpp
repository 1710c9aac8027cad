#include "Protocol/Telemetry/DecoratedTelemetryMetricObserver.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

DecoratedTelemetryMetricObserver::DecoratedTelemetryMetricObserver(
    std::function<bool(const TelemetryMetric&)>&& filter, std::shared_ptr<const ITelemetryMetricObserver> decorated)
    : filter_(std::move(filter)), decorated_(std::move(decorated)) {}

std::shared_ptr<observable::IObservable<TelemetryMetric, std::exception>>
DecoratedTelemetryMetricObserver::ObserveMetric(const TelemetryTimeSeriesType& type) const {
    return decorated_->ObserveMetric(type)->Filter(filter_);
}

std::shared_ptr<ITelemetryMetricObserver> DecoratedTelemetryMetricObserver::Decorate(
    std::function<bool(const TelemetryMetric&)>&& filter) const {
    return std::make_shared<DecoratedTelemetryMetricObserver>(std::move(filter), shared_from_this());
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
