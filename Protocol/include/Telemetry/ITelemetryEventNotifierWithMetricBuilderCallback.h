#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Protocol/Telemetry/ITelemetryStrategy.h"
#include "Protocol/Telemetry/Notification.h"
#include "Protocol/Telemetry/TelemetryMetricBuilder.h"

#include <functional>
#include <optional>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Edits a metric in place before it is transmitted.
using MetricBuilderCallback = std::function<void(TelemetryMetricBuilder*)>;

// A notifier that decorations can reach: it delivers one event through the given strategy table and applies
// the given callback to every metric made.
class ITelemetryEventNotifierWithMetricBuilderCallback : public ITelemetryEventNotifier {
public:
    virtual void NotifyWithCallback(const TelemetryEventType& type, const std::optional<TelemetryValue>& value,
                                    const NotificationSource& source, const MetricBuilderCallback& callback,
                                    const StrategyTable& strategies) const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
