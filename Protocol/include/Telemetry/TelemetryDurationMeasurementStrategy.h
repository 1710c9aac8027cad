#pragma once

#include "Protocol/Telemetry/ITelemetryStrategy.h"
#include "Protocol/Telemetry/TelemetryMetricFactory.h"
#include "Protocol/Telemetry/TelemetryTimeSeriesType.h"

#include <atomic>
#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// One metric per span from a start event to the next end event, its value the span in whole milliseconds.
// A second start before the end moves the span's start; an end with no armed start makes nothing. The
// events' time points are used when they carry one, the clock otherwise.
class TelemetryDurationMeasurementStrategy final : public ITelemetryStrategy {
public:
    TelemetryDurationMeasurementStrategy(TelemetryEventType startEvent, TelemetryEventType endEvent,
                                         TelemetryTimeSeriesType metricType,
                                         std::shared_ptr<const TelemetryMetricFactory> metricFactory,
                                         std::shared_ptr<const environment::ITimeProvider> timeProvider);

    std::optional<TelemetryMetricBuilder> TryCreateMetric(const TelemetryEventType& type,
                                                          const std::optional<TelemetryValue>& value) override;

private:
    TelemetryTimePoint GetFromValueOrReturnCurrentTime(const std::optional<TelemetryValue>& value) const;

    const TelemetryEventType startEvent_;
    const TelemetryEventType endEvent_;
    const TelemetryTimeSeriesType metricType_;
    const std::shared_ptr<const TelemetryMetricFactory> metricFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::atomic<TelemetryTimePoint> startTime_;
    std::atomic<TelemetryTimePoint> endTime_;
    // No measurement armed; a start being held. Changed only by exchange or store, so that one end event
    // closes one armed measurement whichever threads the events come from.
    std::atomic<bool> idle_{true};
    std::atomic<bool> started_{false};
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
