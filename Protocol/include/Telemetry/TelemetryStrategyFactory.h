#pragma once

#include "Protocol/Telemetry/ITelemetryStrategy.h"
#include "Protocol/Telemetry/TelemetryMetricFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Makes the strategies that turn events into metrics: time to first frame, stalled and buffering,
// round-trip time and on-time percentage.
class TelemetryStrategyFactory {
public:
    TelemetryStrategyFactory(std::shared_ptr<const TelemetryMetricFactory> metricFactory,
                             std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : metricFactory_(std::move(metricFactory)), timeProvider_(std::move(timeProvider)) {}

    // A new table of new strategy objects, one entry per event type.
    StrategyTable CreateStrategies() const;

private:
    const std::shared_ptr<const TelemetryMetricFactory> metricFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
