#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Finds the context's notifiers: by session id, by stream id, and the global one.
class ITelemetryEventNotifierRegistry {
public:
    virtual ~ITelemetryEventNotifierRegistry() = default;

    // Throw when the id is not registered.
    virtual std::shared_ptr<ITelemetryEventNotifier> GetSessionTelemetryEventNotifier(
        const std::string& sessionId) const = 0;
    virtual std::shared_ptr<ITelemetryEventNotifier> GetStreamTelemetryEventNotifier(
        const std::string& streamId) const = 0;
    virtual std::shared_ptr<ITelemetryEventNotifier> GetGlobalTelemetryEventNotifier() const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
