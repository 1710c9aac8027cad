#include "OnTimePercentageMetricSubscription.h"

#include "Common/Observable/Subscriber.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryTimeSeriesType.h"

#include <variant>

namespace tavrin {
namespace media {
namespace playoutdelay {

std::unique_ptr<disposable::IDisposable> SubscribeToOnTimePercentage(
    const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<OnTimePercentageChangeTracker>& tracker) {
    if (!telemetryMetricObserver) {
        return nullptr;
    }
    using Metric = protocol::telemetry::TelemetryMetric;
    const std::weak_ptr<OnTimePercentageChangeTracker> weakTracker = tracker;
    return telemetryMetricObserver->ObserveMetric(protocol::telemetry::TelemetryTimeSeriesType::OnTimePercentage)
        ->Subscribe(observable::Subscriber<Metric, std::exception>([weakTracker](const Metric& metric) {
            if (!metric.value || !metric.identifier) {
                return;
            }
            const double onTimeFraction = std::get<double>(*metric.value);
            if (const auto alive = weakTracker.lock()) {
                alive->Update(pipeline::PayloadIdentifier(*metric.identifier), onTimeFraction);
            }
        }));
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
