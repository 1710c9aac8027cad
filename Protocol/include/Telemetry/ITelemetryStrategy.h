#pragma once

#include "Protocol/Telemetry/TelemetryEventType.h"
#include "Protocol/Telemetry/TelemetryMetricBuilder.h"
#include "Protocol/Telemetry/TelemetryValue.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Decides whether an event makes a metric and fills its measured fields. Safe for concurrent calls.
class ITelemetryStrategy {
public:
    virtual ~ITelemetryStrategy() = default;

    virtual std::optional<TelemetryMetricBuilder> TryCreateMetric(const TelemetryEventType& type,
                                                                  const std::optional<TelemetryValue>& value) = 0;
};

// The strategies each event type is offered to, indexed by the event type's value. One strategy may stand
// under several event types, so that they reach the same state.
using StrategyTable = std::vector<std::vector<std::shared_ptr<ITelemetryStrategy>>>;

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
