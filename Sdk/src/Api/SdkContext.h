#pragma once

#include "Api/Kovra/ISdkContext.h"
#include "Api/Protocol/KovraInfo.h"

#include "Common/Generic/IFactory.h"

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableList;
}  // namespace disposable
namespace exceptions {
class IExceptionCatcher;
class ISignalCatcher;
}  // namespace exceptions
namespace network {
class IServer;
}  // namespace network

namespace sdk {
namespace cli {
class SdkOptions;
}  // namespace cli

namespace api {

// The root of the SDK's objects: every object factory of the protocol and media stack, the "Timer" server
// and the server provider, built once in a fixed order. At most one lives in the process (SdkContextProvider
// creates it). No thread of its own runs until the first StartIfStopped; every holder that relies on the
// timers balances one start with one stop.
class SdkContext : public api::kovra::ISdkContext,
                   public disposable::IWrappableInDisposable,
                   public std::enable_shared_from_this<SdkContext>,
                   private system::EnsureSingleLiveInstance<SdkContext> {
public:
    // The common object factory must be initialised (CreateAndInitializeCommonObjectFactory). Throws
    // TavrinException while another context lives.
    SdkContext(const std::shared_ptr<peer::CommonObjectFactory>& commonObjectFactory, const Options& options,
               const std::shared_ptr<const cli::SdkOptions>& sdkOptions);
    SdkContext(const SdkContext&) = delete;
    SdkContext& operator=(const SdkContext&) = delete;
    ~SdkContext() override;

    // The common object factory a context is built over: logging configured with the per-channel levels
    // when asked, network conditioning from the environment.
    static std::shared_ptr<peer::CommonObjectFactory> CreateAndInitializeCommonObjectFactory(
        bool configureLogging, const std::shared_ptr<const cli::SdkOptions>& sdkOptions);

    // The first start runs the "Timer" server; the stop that matches the last start stops it and waits for
    // its thread (from that thread itself the wait is left to the server, and the next start waits for it).
    // Any thread may call them.
    void StartIfStopped() override;
    void StopIfNoMoreStartsOutstanding() override;
    uint64_t GetStartCount() const override;

    // Logs the exception or signal at Error and flushes. Called by the catchers after their own report, it
    // throws nothing and destroys nothing there: after a signal the catcher ends the process as it would
    // without it; after an uncaught exception the context's callback aborts.
    static void AssertOnExceptionOrSignal(const std::shared_ptr<exceptions::ISignalCatcher>& signalCatcher,
                                          const std::shared_ptr<exceptions::IExceptionCatcher>& exceptionCatcher,
                                          const std::string& text);

    // A fresh description of the SDK's build and the device on each call.
    api::protocol::KovraInfo CreateKovraInfo() const override;

    // Creates an admin API client over this context and keeps it, in place of any earlier one; none, and the
    // kept client unchanged, when the client cannot be created. The context must be owned by a shared
    // pointer (std::bad_weak_ptr otherwise).
    boost::optional<std::shared_ptr<const api::authentication::AdminApi>> TrySetupAdminApi(
        const system::Uri& kovraUri, const boost::optional<system::Uri>& backendUri,
        const boost::optional<std::chrono::seconds>& requestTimeout,
        const boost::optional<std::string>& authenticationData, const AdminApiHeaders& authenticationHeaders,
        const boost::optional<std::string>& authenticationRouteOverride,
        const boost::optional<std::string>& streamRouteOverride, bool hasAuthenticationToken) override;
    // The client of the last successful set-up, or none.
    boost::optional<std::shared_ptr<const api::authentication::AdminApi>> GetAdminApi() const override {
        return adminApi_.Load();
    }

    // The number of contexts alive, 0 or 1.
    static int32_t GetLiveContextCount();

    const Options& GetOptions() const override { return options_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const override { return logger_; }
    const std::shared_ptr<peer::CommonObjectFactory>& GetCommonObjectFactory() const override {
        return commonObjectFactory_;
    }
    const std::shared_ptr<peer::PipelineObjectFactory>& GetPipelineObjectFactory() const override {
        return pipelineObjectFactory_;
    }
    const std::shared_ptr<peer::SdpObjectFactory>& GetSdpObjectFactory() const override { return sdpObjectFactory_; }
    const std::shared_ptr<peer::StunObjectFactory>& GetStunObjectFactory() const override { return stunObjectFactory_; }
    const std::shared_ptr<peer::DtlsObjectFactory>& GetDtlsObjectFactory() const override { return dtlsObjectFactory_; }
    const std::shared_ptr<network::ServerProvider>& GetServerProvider() const override { return serverProvider_; }
    const std::shared_ptr<peer::RtpObjectFactory>& GetRtpObjectFactory() const override { return rtpObjectFactory_; }
    const std::shared_ptr<peer::RtcpObjectFactory>& GetRtcpObjectFactory() const override { return rtcpObjectFactory_; }
    const std::shared_ptr<peer::WebrtcObjectFactory>& GetWebrtcObjectFactory() const override {
        return webrtcObjectFactory_;
    }
    const std::shared_ptr<peer::MediaObjectFactory>& GetMediaObjectFactory() const override {
        return mediaObjectFactory_;
    }

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const override {
        return disposableFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const override {
        return eventHandlerFactory_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const override {
        return dispatcherFactory_;
    }
    // The "Timer" server, seen as the factory of its timers; they fire while the context is started.
    std::shared_ptr<network::ITimerFactory> GetTimerFactory() const override;
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const override {
        return observableFactory_;
    }
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& GetObservablePropertyFactory() const override {
        return observablePropertyFactory_;
    }
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& GetBackoffDelayCalculatorFactory()
        const override {
        return backoffDelayCalculatorFactory_;
    }
    const std::shared_ptr<network::BackoffDelayCalculator>& GetBackoffPolicy() const override { return backoffPolicy_; }
    const std::shared_ptr<const media::RenderDeviceUtilities>& GetRenderDeviceUtilities() const override {
        return renderDeviceUtilities_;
    }
    // A new HTTP request builder on each Create, over the "Timer" server and the common HTTP services.
    const std::shared_ptr<const HttpRequestBuilderFactory>& GetHttpRequestBuilderFactory() const override {
        return httpRequestBuilderFactory_;
    }
    const std::shared_ptr<const api::kovra::KovraEndpointGetterFactory>& GetKovraEndpointGetterFactory()
        const override {
        return kovraEndpointGetterFactory_;
    }
    const std::shared_ptr<peer::TelemetryObjectFactory>& GetTelemetryObjectFactory() const override {
        return telemetryObjectFactory_;
    }
    const std::shared_ptr<tavrin::protocol::telemetry::TelemetryEventNotifierRegistry>&
    GetTelemetryEventNotifierRegistry() const override {
        return telemetryEventNotifierRegistry_;
    }
    const std::shared_ptr<tavrin::protocol::telemetry::TelemetryMetricObserver>& GetTelemetryMetricObserver()
        const override {
        return telemetryMetricObserver_;
    }
    const std::shared_ptr<tavrin::protocol::telemetry::TelemetryLogSink>& GetTelemetryLogSink() const override {
        return telemetryLogSink_;
    }
    // The most recent and the first records of each level, kept in memory.
    const std::shared_ptr<logging::MemoryLogSink>& GetMemoryLogSink() const override { return memoryLogSink_; }
    const std::shared_ptr<const StreamMonitorFactory>& GetStreamMonitorFactory() const override {
        return streamMonitorFactory_;
    }
    const std::shared_ptr<const OverrideStrategyFactory>& GetOverrideStrategyFactory() const override {
        return overrideStrategyFactory_;
    }
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>&
    GetSdkToCommonObservableAdapterFactory() const override {
        return sdkToCommonObservableAdapterFactory_;
    }
    const std::shared_ptr<const api::express::RoomModelExtensionsFactory>& GetRoomModelExtensionsFactory()
        const override {
        return roomModelExtensionsFactory_;
    }
    const std::shared_ptr<const api::express::StreamSelectorUtilities>& GetStreamSelectorUtilities() const override {
        return streamSelectorUtilities_;
    }
    const std::shared_ptr<const api::express::StreamSelectorStrategyFactory>& GetStreamSelectorStrategyFactory()
        const override {
        return streamSelectorStrategyFactory_;
    }
    const std::shared_ptr<const api::express::ExpressChannelRoomServiceFactory>& GetChannelRoomServiceFactory()
        const override {
        return channelRoomServiceFactory_;
    }
    const std::shared_ptr<const api::kovra::BitRateOverridePublisherFactory>& GetBitRateOverridePublisherFactory()
        const override {
        return bitRateOverridePublisherFactory_;
    }
    const std::shared_ptr<const api::kovra::TimeShiftManagerFactory>& GetTimeShiftManagerFactory() const override {
        return timeShiftManagerFactory_;
    }
    const std::shared_ptr<const api::express::MonitoredExpressSubscriberFactory>& GetMonitoredExpressSubscriberFactory()
        const override {
        return monitoredExpressSubscriberFactory_;
    }
    const std::shared_ptr<const api::protocol::ProtocolFactory>& GetProtocolFactory() const override {
        return protocolFactory_;
    }
    const std::shared_ptr<api::protocol::ProtocolRegistry>& GetProtocolRegistry() const override {
        return protocolRegistry_;
    }
    const std::shared_ptr<const digesttoken::DigestTokenDecoder>& GetDigestTokenDecoder() const override {
        return digestTokenDecoder_;
    }

private:
    void InitializeExceptionAndSignalHandling();

    const Options options_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t startCount_ = 0;
    mutable std::mutex startMutex_;
    // The log sinks' registrations, cleared when the context goes.
    std::unique_ptr<disposable::DisposableList> disposables_;
    const std::shared_ptr<peer::CommonObjectFactory> commonObjectFactory_;
    std::shared_ptr<peer::PipelineObjectFactory> pipelineObjectFactory_;
    std::shared_ptr<peer::SdpObjectFactory> sdpObjectFactory_;
    std::shared_ptr<peer::StunObjectFactory> stunObjectFactory_;
    std::shared_ptr<peer::DtlsObjectFactory> dtlsObjectFactory_;
    std::shared_ptr<network::IServer> timerServer_;
    std::shared_ptr<network::ServerProvider> serverProvider_;
    std::shared_ptr<peer::RtpObjectFactory> rtpObjectFactory_;
    std::shared_ptr<peer::RtcpObjectFactory> rtcpObjectFactory_;
    std::shared_ptr<peer::WebrtcObjectFactory> webrtcObjectFactory_;
    std::shared_ptr<peer::MediaObjectFactory> mediaObjectFactory_;
    std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    std::shared_ptr<const HttpRequestBuilderFactory> httpRequestBuilderFactory_;
    std::shared_ptr<peer::TelemetryObjectFactory> telemetryObjectFactory_;
    std::shared_ptr<logging::MemoryLogSink> memoryLogSink_;
    std::shared_ptr<tavrin::protocol::telemetry::TelemetryLogSink> telemetryLogSink_;
    std::shared_ptr<tavrin::protocol::telemetry::TelemetryEventNotifierRegistry> telemetryEventNotifierRegistry_;
    std::shared_ptr<tavrin::protocol::telemetry::TelemetryMetricObserver> telemetryMetricObserver_;
    std::shared_ptr<const StreamMonitorFactory> streamMonitorFactory_;
    std::shared_ptr<const OverrideStrategyFactory> overrideStrategyFactory_;
    std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory> sdkToCommonObservableAdapterFactory_;
    std::shared_ptr<const api::express::RoomModelExtensionsFactory> roomModelExtensionsFactory_;
    std::shared_ptr<const api::express::StreamSelectorUtilities> streamSelectorUtilities_;
    std::shared_ptr<const api::express::StreamSelectorStrategyFactory> streamSelectorStrategyFactory_;
    std::shared_ptr<const api::express::ExpressChannelRoomServiceFactory> channelRoomServiceFactory_;
    std::shared_ptr<const api::kovra::BitRateOverridePublisherFactory> bitRateOverridePublisherFactory_;
    std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    std::shared_ptr<network::BackoffDelayCalculator> backoffPolicy_;
    std::shared_ptr<const api::protocol::ProtocolFactory> protocolFactory_;
    std::shared_ptr<api::protocol::ProtocolRegistry> protocolRegistry_;
    std::shared_ptr<const api::kovra::KovraEndpointGetterFactory> kovraEndpointGetterFactory_;
    std::shared_ptr<const api::kovra::TimeShiftManagerFactory> timeShiftManagerFactory_;
    std::shared_ptr<const api::express::MonitoredExpressSubscriberFactory> monitoredExpressSubscriberFactory_;
    std::shared_ptr<const digesttoken::DigestTokenDecoder> digestTokenDecoder_;

    // Views of the common services under the types the SDK's objects take.
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    std::shared_ptr<observable::ObservableFactory> observableFactory_;
    std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities_;

    // Set by TrySetupAdminApi; released first when the context goes.
    system::AtomicOptional<std::shared_ptr<const api::authentication::AdminApi>> adminApi_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
