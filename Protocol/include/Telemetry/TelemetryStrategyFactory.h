#pragma once

#include "Protocol/Telemetry/TelemetryMetricFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Makes the strategies that turn events into metrics.
class TelemetryStrategyFactory {
public:
    TelemetryStrategyFactory(std::shared_ptr<const TelemetryMetricFactory> metricFactory,
                             std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : metricFactory_(std::move(metricFactory)), timeProvider_(std::move(timeProvider)) {}

private:
    const std::shared_ptr<const TelemetryMetricFactory> metricFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
