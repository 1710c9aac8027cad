#pragma once

#include "Protocol/Telemetry/ITelemetryStrategy.h"
#include "Protocol/Telemetry/TelemetryMetricFactory.h"
#include "Protocol/Telemetry/TelemetryTimeSeriesType.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// One metric per event of its type, stamped with the time of the event and carrying the event's value.
class TelemetrySingleEventMetricStrategy final : public ITelemetryStrategy {
public:
    TelemetrySingleEventMetricStrategy(bool keepsPreviousValue, TelemetryEventType eventType,
                                       TelemetryTimeSeriesType metricType,
                                       std::shared_ptr<const TelemetryMetricFactory> metricFactory,
                                       std::shared_ptr<const environment::ITimeProvider> timeProvider);

    std::optional<TelemetryMetricBuilder> TryCreateMetric(const TelemetryEventType& type,
                                                          const std::optional<TelemetryValue>& value) override;

private:
    // The previous value is written only when kept: strategies that keep it are called from one thread.
    const bool keepsPreviousValue_;
    const TelemetryEventType eventType_;
    const TelemetryTimeSeriesType metricType_;
    const std::shared_ptr<const TelemetryMetricFactory> metricFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::optional<TelemetryValue> previousValue_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
