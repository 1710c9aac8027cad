#pragma once

#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The session's telemetry event notifiers; with telemetry disabled they report nothing.
class TelemetryEventNotifierRegistry {
public:
    TelemetryEventNotifierRegistry(bool isEnabled, std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory)
        : isEnabled_(isEnabled), notifierFactory_(std::move(notifierFactory)) {}

    bool IsEnabled() const { return isEnabled_; }
    const std::shared_ptr<const TelemetryEventNotifierFactory>& GetNotifierFactory() const { return notifierFactory_; }

private:
    const bool isEnabled_;
    const std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
