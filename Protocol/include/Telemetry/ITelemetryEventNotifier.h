#pragma once

#include "Protocol/Telemetry/Notification.h"
#include "Protocol/Telemetry/TelemetryEventType.h"
#include "Protocol/Telemetry/TelemetryMetricKind.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Reports events with an optional value to the metric strategies behind it. Safe on any thread.
class ITelemetryEventNotifier {
public:
    virtual ~ITelemetryEventNotifier() = default;

    virtual Notification Notify(TelemetryEventType type) const = 0;
    // A notifier whose notifications carry the resource, or the metric kind, as well.
    virtual std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string& resource) const = 0;
    virtual std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(TelemetryMetricKind kind) const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
