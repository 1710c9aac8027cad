#pragma once

#include "Api/Protocol/KovraInfo.h"

#include "Common/Generic/IFactory.h"
#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace http {
class HttpRequestBuilder;
}  // namespace http
namespace logging {
class Logger;
class MemoryLogSink;
}  // namespace logging
namespace media {
class RenderDeviceUtilities;
}  // namespace media
namespace network {
class BackoffDelayCalculator;
class BackoffDelayCalculatorFactory;
class IpAddress;
class ITimerFactory;
class ServerProvider;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace peer {
class CommonObjectFactory;
class DtlsObjectFactory;
class MediaObjectFactory;
class PipelineObjectFactory;
class RtcpObjectFactory;
class RtpObjectFactory;
class SdpObjectFactory;
class StunObjectFactory;
class TelemetryObjectFactory;
class WebrtcObjectFactory;
}  // namespace peer
namespace protocol {
namespace telemetry {
class TelemetryEventNotifierRegistry;
class TelemetryLogSink;
class TelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace digesttoken {
class DigestTokenDecoder;
}  // namespace digesttoken

namespace api {
class OverrideStrategyFactory;
class StreamMonitorFactory;
namespace authentication {
class AdminApi;
}  // namespace authentication
namespace common {
class ObservablePropertyFactory;
class SdkToCommonObservableAdapterFactory;
}  // namespace common
namespace express {
class ExpressChannelRoomServiceFactory;
class MonitoredExpressSubscriberFactory;
class RoomModelExtensionsFactory;
class StreamSelectorStrategyFactory;
class StreamSelectorUtilities;
}  // namespace express
namespace protocol {
class ProtocolFactory;
class ProtocolRegistry;
}  // namespace protocol

namespace kovra {

class BitRateOverridePublisherFactory;
class KovraEndpointGetterFactory;
class TimeShiftManagerFactory;

// The SDK context as the session and the services over it see it: the object factories of the protocol and
// media stack, the "Timer" server and the shared services, built once by the context above them. Holders that
// rely on the timers balance one StartIfStopped with one StopIfNoMoreStartsOutstanding; any thread may call
// them. The products are only read once built.
class ISdkContext {
public:
    struct Options {
        // The address the WebRTC layer's descriptions name; may be empty.
        std::shared_ptr<network::IpAddress> ipAddress;
        bool enableProcessTerminationSignalHandling = false;
        bool configureLogging = true;

        // No address, no signal handling, logging configured.
        static const Options kDefault;
    };
    using AdminApiHeaders = std::vector<std::pair<std::string, std::string>>;
    using HttpRequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    virtual ~ISdkContext() = default;

    virtual void StartIfStopped() = 0;
    virtual void StopIfNoMoreStartsOutstanding() = 0;
    virtual uint64_t GetStartCount() const = 0;

    // A fresh description of the SDK's build and the device on each call.
    virtual api::protocol::KovraInfo CreateKovraInfo() const = 0;

    // Creates an admin API client over this context and keeps it, in place of any earlier one; none, and the
    // kept client unchanged, when the client cannot be created.
    virtual boost::optional<std::shared_ptr<const api::authentication::AdminApi>> TrySetupAdminApi(
        const system::Uri& kovraUri, const boost::optional<system::Uri>& backendUri,
        const boost::optional<std::chrono::seconds>& requestTimeout,
        const boost::optional<std::string>& authenticationData, const AdminApiHeaders& authenticationHeaders,
        const boost::optional<std::string>& authenticationRouteOverride,
        const boost::optional<std::string>& streamRouteOverride, bool hasAuthenticationToken) = 0;
    // The client of the last successful set-up, or none.
    virtual boost::optional<std::shared_ptr<const api::authentication::AdminApi>> GetAdminApi() const = 0;

    virtual const Options& GetOptions() const = 0;
    virtual const std::shared_ptr<logging::Logger>& GetLogger() const = 0;
    virtual const std::shared_ptr<peer::CommonObjectFactory>& GetCommonObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::PipelineObjectFactory>& GetPipelineObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::SdpObjectFactory>& GetSdpObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::StunObjectFactory>& GetStunObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::DtlsObjectFactory>& GetDtlsObjectFactory() const = 0;
    virtual const std::shared_ptr<network::ServerProvider>& GetServerProvider() const = 0;
    virtual const std::shared_ptr<peer::RtpObjectFactory>& GetRtpObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::RtcpObjectFactory>& GetRtcpObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::WebrtcObjectFactory>& GetWebrtcObjectFactory() const = 0;
    virtual const std::shared_ptr<peer::MediaObjectFactory>& GetMediaObjectFactory() const = 0;
    virtual const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const = 0;
    virtual const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const = 0;
    virtual const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const = 0;
    // The "Timer" server, seen as the factory of its timers; they fire while the context is started.
    virtual std::shared_ptr<network::ITimerFactory> GetTimerFactory() const = 0;
    virtual const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const = 0;
    virtual const std::shared_ptr<const api::common::ObservablePropertyFactory>& GetObservablePropertyFactory()
        const = 0;
    virtual const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& GetBackoffDelayCalculatorFactory()
        const = 0;
    virtual const std::shared_ptr<network::BackoffDelayCalculator>& GetBackoffPolicy() const = 0;
    virtual const std::shared_ptr<const media::RenderDeviceUtilities>& GetRenderDeviceUtilities() const = 0;
    // A new HTTP request builder on each Create, over the "Timer" server and the common HTTP services.
    virtual const std::shared_ptr<const HttpRequestBuilderFactory>& GetHttpRequestBuilderFactory() const = 0;
    virtual const std::shared_ptr<const KovraEndpointGetterFactory>& GetKovraEndpointGetterFactory() const = 0;
    virtual const std::shared_ptr<peer::TelemetryObjectFactory>& GetTelemetryObjectFactory() const = 0;
    virtual const std::shared_ptr<tavrin::protocol::telemetry::TelemetryEventNotifierRegistry>&
    GetTelemetryEventNotifierRegistry() const = 0;
    virtual const std::shared_ptr<tavrin::protocol::telemetry::TelemetryMetricObserver>& GetTelemetryMetricObserver()
        const = 0;
    virtual const std::shared_ptr<tavrin::protocol::telemetry::TelemetryLogSink>& GetTelemetryLogSink() const = 0;
    // The most recent and the first records of each level, kept in memory.
    virtual const std::shared_ptr<logging::MemoryLogSink>& GetMemoryLogSink() const = 0;
    virtual const std::shared_ptr<const StreamMonitorFactory>& GetStreamMonitorFactory() const = 0;
    virtual const std::shared_ptr<const OverrideStrategyFactory>& GetOverrideStrategyFactory() const = 0;
    virtual const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>&
    GetSdkToCommonObservableAdapterFactory() const = 0;
    virtual const std::shared_ptr<const api::express::RoomModelExtensionsFactory>& GetRoomModelExtensionsFactory()
        const = 0;
    virtual const std::shared_ptr<const api::express::StreamSelectorUtilities>& GetStreamSelectorUtilities() const = 0;
    virtual const std::shared_ptr<const api::express::StreamSelectorStrategyFactory>& GetStreamSelectorStrategyFactory()
        const = 0;
    virtual const std::shared_ptr<const api::express::ExpressChannelRoomServiceFactory>& GetChannelRoomServiceFactory()
        const = 0;
    virtual const std::shared_ptr<const BitRateOverridePublisherFactory>& GetBitRateOverridePublisherFactory()
        const = 0;
    virtual const std::shared_ptr<const TimeShiftManagerFactory>& GetTimeShiftManagerFactory() const = 0;
    virtual const std::shared_ptr<const api::express::MonitoredExpressSubscriberFactory>&
    GetMonitoredExpressSubscriberFactory() const = 0;
    virtual const std::shared_ptr<const api::protocol::ProtocolFactory>& GetProtocolFactory() const = 0;
    virtual const std::shared_ptr<api::protocol::ProtocolRegistry>& GetProtocolRegistry() const = 0;
    virtual const std::shared_ptr<const digesttoken::DigestTokenDecoder>& GetDigestTokenDecoder() const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
