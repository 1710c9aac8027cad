#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Reports nothing: for objects whose telemetry has no producer to report to. Decorating returns itself.
class SilentTelemetryEventNotifier : public tavrin::protocol::telemetry::ITelemetryEventNotifier,
                                     public std::enable_shared_from_this<SilentTelemetryEventNotifier> {
public:
    tavrin::protocol::telemetry::Notification Notify(
        tavrin::protocol::telemetry::TelemetryEventType type) const override {
        return tavrin::protocol::telemetry::Notification(type, nullptr);
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override {
        return std::const_pointer_cast<SilentTelemetryEventNotifier>(shared_from_this());
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(
        tavrin::protocol::telemetry::TelemetryMetricKind) const override {
        return std::const_pointer_cast<SilentTelemetryEventNotifier>(shared_from_this());
    }
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
