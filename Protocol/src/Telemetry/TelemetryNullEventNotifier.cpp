#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

const std::shared_ptr<ITelemetryEventNotifier>& TelemetryNullEventNotifier::Instance() {
    static const std::shared_ptr<ITelemetryEventNotifier> instance = std::make_shared<TelemetryNullEventNotifier>();
    return instance;
}

Notification TelemetryNullEventNotifier::Notify(TelemetryEventType type) const {
    return Notification(type, nullptr);
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryNullEventNotifier::DecorateWithResource(const std::string&) const {
    return Instance();
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryNullEventNotifier::DecorateWithKind(TelemetryMetricKind) const {
    return Instance();
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
