#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Accepts every event and reports nothing: stands in when telemetry is disabled. Its decorations are
// the one shared instance.
class TelemetryNullEventNotifier final : public ITelemetryEventNotifier {
public:
    static const std::shared_ptr<ITelemetryEventNotifier>& Instance();

    Notification Notify(TelemetryEventType type) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string& resource) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(TelemetryMetricKind kind) const override;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
