#pragma once

#include "Api/Protocol/KovraInfo.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace logging {
class MemoryLogSink;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace protocol {
namespace telemetry {
class IMutableTelemetryEventNotifierRegistry;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace protocol {
class IProtocolFactory;
class ProtocolRegistry;
}  // namespace protocol

namespace kovra {

class IRendererFactory;
class KovraEndpointGetterFactory;

// What a session takes from the process besides the SDK context's object factories: the registry of
// protocol clients, their factory, the endpoint getter factory, what the SDK tells the backend about
// itself, the telemetry notifier registry and metric observer, the timers of every time-out, the application's life
// cycle and permissions, the renderers of subscribed streams and the log lines kept in memory.
struct KovraSessionServices {
    std::shared_ptr<api::protocol::ProtocolRegistry> protocolRegistry;
    std::shared_ptr<const api::protocol::IProtocolFactory> protocolFactory;
    std::shared_ptr<const KovraEndpointGetterFactory> endpointGetterFactory;
    std::shared_ptr<const api::protocol::KovraInfo> kovraInfo;
    // Null: the session and its streams report no telemetry.
    std::shared_ptr<tavrin::protocol::telemetry::IMutableTelemetryEventNotifierRegistry> telemetryEventNotifierRegistry;
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> telemetryMetricObserver;
    std::shared_ptr<network::ITimerFactory> timerFactory;
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier;
    std::shared_ptr<const os::IAppPermissions> appPermissions;
    // Null: subscribed streams render nothing.
    std::shared_ptr<const IRendererFactory> rendererFactory;
    // The log lines kept in memory; null: none are kept.
    std::shared_ptr<const logging::MemoryLogSink> memoryLogSink;

    // Built over the context's common objects and its "Timer" server. The registry is the context's own:
    // every session of one context sees the same registry, whoever asks.
    static KovraSessionServices ForContext(const std::shared_ptr<ISdkContext>& context);
};

using KovraSessionServicesProvider = std::function<KovraSessionServices(const std::shared_ptr<ISdkContext>&)>;

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
