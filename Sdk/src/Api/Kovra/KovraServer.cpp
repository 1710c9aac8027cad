#include "Api/Kovra/KovraServer.h"

#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/DefaultAudioMutedRendererFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/KovraEndpointResolver.h"
#include "Api/Kovra/KovraSessionSecrets.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamWithPeerConnection.h"
#include "Api/Kovra/NullRendererFactory.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/Publisher.h"
#include "Api/Kovra/PublisherWithPeerConnection.h"
#include "Api/Kovra/RemoteUriMediaStream.h"
#include "Api/Kovra/RemoteUriPublisher.h"
#include "Api/Kovra/Renderer.h"
#include "Api/Kovra/RendererFactory.h"
#include "Api/Kovra/RendererServices.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Kovra/UserMediaStream.h"
#include "Api/Networking/ManagedWebSocket.h"
#include "Api/Networking/SslWebSocket.h"
#include "Api/Protocol/CreateStreamData.h"
#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/IProtocolFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Api/Testing/SdkTestingOptionsProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogEntry.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureContinuation.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Telemetry/IMutableTelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Protocol/Telemetry/ITelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"
#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"
#include "Sdk/Api/Kovra/MediaTypeConverter.h"
#include "Sdk/Api/Kovra/SourceDeviceTypeConverter.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/UserMediaStream.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/NonStoppableMediaStreamDecorator.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcIceServer.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamingSourceMapping.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;

namespace {

constexpr const char* kStartDescription =
    "virtual void tavrin::sdk::api::kovra::KovraServer::Start(const std::string &, const "
    "tavrin::kovra::Kovra::AuthenticationCallback &, const tavrin::kovra::Kovra::OnlineCallback &, const "
    "tavrin::kovra::Kovra::OfflineCallback &)";
constexpr const char* kApplicationStartDescription =
    "virtual void tavrin::sdk::api::kovra::KovraServer::Start(const std::string &, const std::string &, const "
    "tavrin::kovra::Kovra::AuthenticationCallback &, const tavrin::kovra::Kovra::OnlineCallback &, const "
    "tavrin::kovra::Kovra::OfflineCallback &)";
constexpr const char* kStopDescription = "virtual void tavrin::sdk::api::kovra::KovraServer::Stop()";
constexpr const char* kShutdownDescription =
    "auto tavrin::sdk::api::kovra::KovraServer::Shutdown()::(anonymous class)::operator()() const";
constexpr const char* kBackgroundDescription = "void tavrin::sdk::api::kovra::KovraServer::OnAppDidEnterBackground()";
constexpr const char* kIdleDescription = "void tavrin::sdk::api::kovra::KovraServer::UpdateIdleStatus() const";
constexpr const char* kResolvedDescription =
    "void tavrin::sdk::api::kovra::KovraServer::WhenEndpointResolved(const std::shared_ptr<Initialization> &, "
    "std::function<void (const KovraEndpointResolutionResult *)> &&)";
constexpr const char* kCreateWebSocketDescription =
    "boost::optional<std::shared_ptr<api::networking::IWebSocket>> "
    "tavrin::sdk::api::kovra::KovraServer::TryCreateRawWebSocket(const std::string &) const";

std::string AddressOf(const void* object) {
    std::ostringstream text;
    text << object;
    return text.str();
}

using TelemetryRegistry = tavrin::protocol::telemetry::IMutableTelemetryEventNotifierRegistry;
using TelemetryNotifier = tavrin::protocol::telemetry::ITelemetryEventNotifier;
using MetricObserver = tavrin::protocol::telemetry::ITelemetryMetricObserver;

// The stream's notifier, registered under its id until the stream ends. Without a registry or an id it is
// one that reports nothing and is not registered.
std::shared_ptr<TelemetryNotifier> RegisterStreamTelemetry(const std::shared_ptr<TelemetryRegistry>& registry,
                                                           const std::string& sessionId, const std::string& streamId) {
    if (!registry || sessionId.empty() || streamId.empty()) {
        return tavrin::protocol::telemetry::TelemetryNullEventNotifier::Instance();
    }
    return registry->CreateStreamTelemetryEventNotifier(sessionId, streamId);
}

void RemoveStreamTelemetry(const std::shared_ptr<TelemetryRegistry>& registry, const std::string& streamId) {
    if (registry && !streamId.empty()) {
        registry->RemoveStreamTelemetryEventNotifier(streamId);
    }
}

// The context's metrics of one stream only.
std::shared_ptr<const MetricObserver> StreamMetricObserver(const std::shared_ptr<const MetricObserver>& observer,
                                                           const std::string& streamId) {
    if (!observer) {
        return nullptr;
    }
    return observer->Decorate([streamId](const tavrin::protocol::telemetry::TelemetryMetric& metric) {
        return metric.streamId && *metric.streamId == streamId;
    });
}

// The renderers' share of the context: its media object factory's devices and payload-pipeline observers,
// its render pipelines, and observers that delegate to nothing in front of them.
std::shared_ptr<const RendererServices> MakeRendererServices(const std::shared_ptr<SdkContext>& context) {
    const auto observers = context->GetMediaObjectFactory()->payloadPipelineObserverFactory_;
    return RendererServices::FromSdkContext(
        context, context->GetMediaObjectFactory()->mediaStreamRenderPipelineFactory_,
        [observers]() -> RendererServices::ObserverPointer { return observers->CreatePayloadPipelineObserver(); },
        [](const RendererServices::ObserverPointer& observer) { return observer; });
}

// The standard renderer of the local preview: the one the renderer factory makes, over the same services.
DefaultAudioMutedRendererFactory::StandardRendererCreator StandardRendererOver(
    const std::shared_ptr<const RendererServices>& services) {
    return
        [services](const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager,
                   const std::shared_ptr<const media::RenderDeviceUtilities>& renderDeviceUtilities,
                   const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
                   const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>& observerManagers,
                   const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                   const std::shared_ptr<const MediaStream>& mediaStream,
                   const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
                   const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetry,
                   const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metrics,
                   const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
                   const boost::optional<tavrin::kovra::RendererOptions>& options, const std::shared_ptr<SdkContext>&,
                   const std::shared_ptr<logging::Logger>& logger) -> std::shared_ptr<tavrin::kovra::Renderer> {
            return Renderer::CreateRenderer(timeShiftManager, renderDeviceUtilities, dataQualityNotifierBuilderFactory,
                                            observerManagers, dispatcher, mediaStream, webrtcMediaStream, telemetry,
                                            metrics, latencyMonitor, options, services, logger);
        };
}

}  // namespace

// The registrations and tables of one start.
struct KovraServer::StartState {
    disposable::DisposableList disposables;
    const std::shared_ptr<SubscriberTable> subscribers = std::make_shared<SubscriberTable>(kTableBuckets);
    const std::shared_ptr<PublisherTable> publishers = std::make_shared<PublisherTable>(kTableBuckets);
};

// Everything one Initialize built. Only the session's own threads and its shutdown touch it.
struct KovraServer::Initialization {
    // Shared by every initialisation of one session: the number of the latest.
    std::shared_ptr<std::atomic<uint64_t>> latest;
    uint64_t generation = 0;
    std::shared_ptr<SdkContext> sdkContext;
    bool contextStarted = false;
    KovraSessionServices services;
    // Registered under the session id the backend reports, for as long as the initialisation lives.
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier;
    std::shared_ptr<api::protocol::IProtocol> protocol;
    std::shared_ptr<network::ITimerFactory> timerFactory;
    std::shared_ptr<environment::ITimer> idleTimer;
    std::shared_ptr<ApiDispatcher> apiDispatcher;
    std::shared_ptr<ApiDispatcher> callbackDispatcher;
    std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory;
    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory> payloadPipelineObserverManagerBuilderFactory;
    std::shared_ptr<const IRendererFactory> rendererFactory;
    std::shared_ptr<const IRendererFactory> nullRendererFactory;
    // Local capture; its preview renderers start muted.
    std::shared_ptr<UserMedia> userMedia;
    std::unique_ptr<disposable::IDisposable> appWillTerminateRegistration;
    std::unique_ptr<disposable::IDisposable> appDidEnterBackgroundRegistration;
    std::unique_ptr<disposable::IDisposable> appWillEnterForegroundRegistration;
    std::shared_ptr<KovraEndpointResolver> endpointResolver;
    std::shared_ptr<KovraEndpointResolver::ResolutionFuture> endpointResolution;
    boost::optional<uint32_t> connectionTimeout;
    tavrin::kovra::StreamingSourceMapping streamingSourceMapping;

    std::mutex startMutex;
    std::shared_ptr<StartState> start;

    std::mutex onlineSessionIdMutex;
    boost::optional<std::string> onlineSessionId;

    // Work waiting for endpoint discovery, kept until the initialisation is released.
    std::mutex continuationsMutex;
    std::vector<std::shared_ptr<threading::IFutureContinuation>> continuations;

    std::shared_ptr<StartState> LoadStart() {
        std::lock_guard<std::mutex> lock(startMutex);
        return start;
    }

    const peer::CommonObjectFactory& Common() const { return *sdkContext->GetCommonObjectFactory(); }

    // The protocol client outlives an initialisation: only the latest one may disconnect it.
    bool IsLatest() const { return latest && latest->load() == generation; }
};

struct KovraServer::Credentials {
    std::string authenticationToken;
    std::string applicationId;
    std::string secret;
    bool application = false;
};

KovraServer::KovraServer(system::Uri kovraUri, std::shared_ptr<SdkContextProvider> sdkContextProvider,
                         std::shared_ptr<const observable::ObservableFactory> observableFactory,
                         std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory,
                         KovraSessionServicesProvider servicesProvider)
    : kovraUri_(std::move(kovraUri)),
      sdkContextProvider_(std::move(sdkContextProvider)),
      servicesProvider_(std::move(servicesProvider)),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {
    sessionIdSubject_ = observableFactory->CreateBehaviorSubject<std::string, std::exception>();
    (void)observablePropertyFactory;
    isIdleStatus_ = api::common::HotObservableProperty<bool>::CreateHotObservableProperty(true);
    const auto subject = sessionIdSubject_;
    const auto logger = logger_;
    observableSessionId_ = std::make_shared<api::common::ColdObservableProperty<std::string>>([subject, logger,
                                                                                               observableFactory]() {
        return observableFactory->CreateObservable<std::string, RequestStatus>(
            [subject, logger](const std::shared_ptr<observable::ISubscriber<std::string, RequestStatus>>& target) {
                return subject->Subscribe(observable::Subscriber<std::string, std::exception>(
                    [target](const std::string& value) { target->OnNext(value); }, [target] { target->OnCompleted(); },
                    [target, logger](const std::exception& error) {
                        TAVRIN_LOG(logger, Warn)
                            << "SessionId relay subject failed with exception [" << error.what() << "]";
                        target->OnError(RequestStatus::kFailed);
                    }));
            });
    });
    TAVRIN_LOG(logger_, Info) << "KovraServer [" << AddressOf(this) << "] has been constructed";
}

KovraServer::~KovraServer() {
    TAVRIN_LOG(logger_, Info) << "KovraServer [" << AddressOf(this) << "] is being destroyed";
    std::shared_ptr<api::protocol::ProtocolRegistry> registry;
    {
        std::lock_guard<std::mutex> lock(protocolRegistryMutex_);
        registry = protocolRegistry_;
    }
    if (registry) {
        registry->Unregister(*this);
    }
    StopAllUserMediaStreams(StreamEndedReason::KovraStop);
    if (!isStopCalled_.exchange(true)) {
        isStopping_ = true;
        const std::shared_ptr<Initialization> initialization = std::atomic_exchange(&initialization_, {});
        if (initialization) {
            const bool onOwnThread = (initialization->apiDispatcher &&
                                      initialization->apiDispatcher->GetDispatcher()->RunningInThisThread()) ||
                                     (initialization->callbackDispatcher &&
                                      initialization->callbackDispatcher->GetDispatcher()->RunningInThisThread());
            if (onOwnThread) {
                // Releasing here would wait for this very thread: the release runs on a thread of its own.
                std::thread([held = initialization, logger = logger_]() mutable {
                    PrivateShutdown(held, logger);
                    held.reset();
                }).detach();
            } else {
                PrivateShutdown(initialization, logger_);
            }
        }
        std::lock_guard<std::mutex> lock(safeStartStopMutex_);
        isStarting_ = false;
        isStarted_ = false;
        isStopping_ = false;
        isStartCalled_ = false;
        safeStartStopCondition_.notify_all();
    }
    TAVRIN_LOG(logger_, Info) << "KovraServer [" << AddressOf(this) << "] has been destroyed";
    userMediaStreams_.Clear();
}

std::shared_ptr<KovraServer::Initialization> KovraServer::LoadInitialization() const {
    return std::atomic_load(&initialization_);
}

bool KovraServer::IsInitialized(const std::shared_ptr<Initialization>& initialization) const {
    return isStarted_ && !isStopping_ && initialization && initialization->sdkContext &&
           initialization == LoadInitialization();
}

std::shared_ptr<KovraServer::Initialization> KovraServer::InitializedState() const {
    std::shared_ptr<Initialization> initialization = LoadInitialization();
    return IsInitialized(initialization) ? initialization : nullptr;
}

std::string KovraServer::GetSessionId() const {
    const std::shared_ptr<Initialization> initialization = LoadInitialization();
    if (!initialization || !initialization->protocol) {
        return "";
    }
    return initialization->protocol->GetSessionId();
}

std::shared_ptr<tavrin::common::Observable<std::string>> KovraServer::GetObservableSessionId() const {
    return observableSessionId_;
}

std::shared_ptr<tavrin::common::Observable<bool>> KovraServer::GetObservableIsIdleStatus() const {
    return isIdleStatus_;
}

void KovraServer::Initialize(const tavrin::kovra::KovraInitializeOptions& options) {
    if (isStartCalled_.exchange(true)) {
        return;
    }
    isStarting_ = true;
    auto initialization = std::make_shared<Initialization>();
    initialization->latest = generations_;
    initialization->generation = ++*generations_;
    try {
        BuildInitialization(initialization, options);
    } catch (...) {
        // Nothing of a failed initialisation stays: a later Initialize starts afresh.
        PrivateShutdown(initialization, logger_);
        isStarting_ = false;
        isStartCalled_ = false;
        throw;
    }
    std::atomic_store(&initialization_, initialization);
    std::lock_guard<std::mutex> lock(safeStartStopMutex_);
    isStarted_ = true;
    isStarting_ = false;
    isStopping_ = false;
    isStopCalled_ = false;
    safeStartStopCondition_.notify_all();
}

void KovraServer::BuildInitialization(const std::shared_ptr<Initialization>& initialization,
                                      const tavrin::kovra::KovraInitializeOptions& options) {
    Initialization& built = *initialization;
    initializeOptions_ = options;
    SdkContext::Options contextOptions;
    contextOptions.enableProcessTerminationSignalHandling = options.EnableProcessTerminationSignalHandling;
    contextOptions.configureLogging = options.ConfigureLogging;
    built.sdkContext = sdkContextProvider_->GetOrCreateContext(contextOptions, nullptr);
    built.sdkContext->StartIfStopped();
    built.contextStarted = true;
    if (options.ConnectionTimeout.count() > 0) {
        built.connectionTimeout = static_cast<uint32_t>(options.ConnectionTimeout.count());
    }
    built.streamingSourceMapping = options.StreamingSourceMapping;
    built.services = servicesProvider_(built.sdkContext);

    std::shared_ptr<api::protocol::ProtocolRegistry> previousRegistry;
    {
        std::lock_guard<std::mutex> lock(protocolRegistryMutex_);
        previousRegistry = std::exchange(protocolRegistry_, built.services.protocolRegistry);
    }
    if (previousRegistry && previousRegistry != built.services.protocolRegistry) {
        previousRegistry->Unregister(*this);
    }
    const auto found = built.services.protocolRegistry->TryGetProtocol(*this);
    if (found) {
        // Taken over from an earlier initialisation, whose release may not have run yet.
        (*found)->Disconnect();
    }
    built.protocol = found ? *found : built.services.protocolFactory->CreateProtocol(*built.services.kovraInfo);
    built.services.protocolRegistry->Register(*this, built.protocol);

    built.timerFactory = built.services.timerFactory;
    built.idleTimer = built.timerFactory->CreateTimer(kIdleTimerDelay, "");
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    built.idleTimer->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->UpdateIdleStatus();
        }
    });
    built.idleTimer->Start();

    const peer::CommonObjectFactory& common = built.Common();
    const auto makeDispatcher = [&common](const char* name) {
        const auto dispatcher = common.dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
            kDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false);
        return common.dispatcherFactory_->CreateWaitableDispatcher(
            common.dispatcherFactory_->EnsureThreadSafety(dispatcher));
    };
    built.apiDispatcher = makeDispatcher(kApiDispatcherName);
    built.callbackDispatcher = makeDispatcher(kCallbackDispatcherName);

    built.dataQualityNotifierBuilderFactory = std::make_shared<const DataQualityNotifierBuilderFactory>(
        std::make_shared<const DataQualityInfoBuilderFactory>(), common.disposableFactory_, common.eventHandlerFactory_,
        built.timerFactory, common.timeProvider_, logger_);
    built.payloadPipelineObserverManagerBuilderFactory =
        std::make_shared<const PayloadPipelineObserverManagerBuilderFactory>();
    const std::shared_ptr<const RendererServices> rendererServices = MakeRendererServices(built.sdkContext);
    built.rendererFactory =
        built.services.rendererFactory
            ? built.services.rendererFactory
            : std::make_shared<const RendererFactory>(rendererServices, built.dataQualityNotifierBuilderFactory,
                                                      built.payloadPipelineObserverManagerBuilderFactory, logger_);
    built.nullRendererFactory = std::make_shared<const NullRendererFactory>(
        built.sdkContext->GetObservablePropertyFactory(), common.disposableFactory_, logger_);
    const auto mediaOptions = testing::SdkTestingOptionsProvider().GetMediaOptions();
    built.userMedia = std::make_shared<UserMedia>(
        built.sdkContext->GetCommonObjectFactory(), built.sdkContext->GetSdpObjectFactory(),
        built.sdkContext->GetWebrtcObjectFactory(), built.sdkContext->GetMediaObjectFactory(), built.sdkContext,
        std::make_shared<const DefaultAudioMutedRendererFactory>(
            built.sdkContext, built.dataQualityNotifierBuilderFactory,
            built.payloadPipelineObserverManagerBuilderFactory, logger_, StandardRendererOver(rendererServices)),
        built.nullRendererFactory, built.payloadPipelineObserverManagerBuilderFactory,
        built.sdkContext->GetBitRateOverridePublisherFactory(), mediaOptions.audioDeviceId, mediaOptions.videoDeviceId);

    const auto& notifier = built.services.applicationStatusChangeNotifier;
    if (notifier) {
        built.appWillTerminateRegistration = notifier->RegisterWillTerminateNotificationHandler([weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->OnAppWillTerminate();
                return true;
            }
            return false;
        });
        built.appDidEnterBackgroundRegistration = notifier->RegisterDidEnterBackgroundNotificationHandler([weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->OnAppDidEnterBackground();
                return true;
            }
            return false;
        });
        built.appWillEnterForegroundRegistration = notifier->RegisterWillEnterForegroundNotificationHandler([weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->OnAppWillEnterForeground();
                return true;
            }
            return false;
        });
    }

    built.telemetryEventNotifier =
        built.services.telemetryEventNotifierRegistry
            ? built.services.telemetryEventNotifierRegistry->CreateSessionTelemetryEventNotifier(sessionIdSubject_)
            : tavrin::protocol::telemetry::TelemetryNullEventNotifier::Instance();
    built.endpointResolver = std::make_shared<KovraEndpointResolver>(
        common.concurrentDispatcherFactory_, common.futureFactory_, built.services.endpointGetterFactory,
        common.disposableFactory_, common.timeProvider_, common.observableFactory_, built.timerFactory,
        built.telemetryEventNotifier, logger_, kovraUri_);
    built.endpointResolution = built.endpointResolver->ResolveUri();
}

void KovraServer::Shutdown() {
    ShutdownAndWait(false);
}

void KovraServer::ShutdownAndWait(bool /*fromDestructor*/) {
    if (isStopCalled_.exchange(true)) {
        return;
    }
    isStopping_ = true;
    // From here every operation sees the session as not initialised; a later Initialize builds anew while
    // this release may still be waiting for its turn.
    const std::shared_ptr<Initialization> initialization = std::atomic_exchange(&initialization_, {});
    const std::shared_ptr<ApiDispatcher> dispatcher = initialization ? initialization->apiDispatcher : nullptr;
    if (!dispatcher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call Shutdown without an API dispatcher");
        if (initialization) {
            PrivateShutdown(initialization, logger_);
        }
    } else {
        const auto self = shared_from_this();
        std::unique_ptr<threading::IUniqueFuture<void>> done;
        try {
            done = dispatcher->Dispatch<void>(
                [self, initialization]() { PrivateShutdown(initialization, self->logger_); }, kShutdownDescription);
        } catch (const std::exception& refused) {
            TAVRIN_LOG(logger_, Warn) << "The API dispatcher refused the shutdown [" << refused.what()
                                      << "], releasing on this thread";
            PrivateShutdown(initialization, logger_);
        }
        if (done && done->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kShutdownTimeout)) !=
                        threading::FutureStatus::Ready) {
            TAVRIN_DEBUG_ASSERT(false, "Timed out while waiting on shutdown");
        }
    }
    std::lock_guard<std::mutex> lock(safeStartStopMutex_);
    isStarting_ = false;
    isStarted_ = false;
    isStopping_ = false;
    isStartCalled_ = false;
    safeStartStopCondition_.notify_all();
}

void KovraServer::PrivateShutdown(const std::shared_ptr<Initialization>& initialization,
                                  const std::shared_ptr<logging::Logger>& logger) {
    Initialization& built = *initialization;
    const std::shared_ptr<SdkContext> context = built.sdkContext;
    const bool countStop = std::exchange(built.contextStarted, false);
    struct CountStop {
        const std::shared_ptr<SdkContext>& context;
        bool count;
        ~CountStop() {
            if (count && context) {
                context->StopIfNoMoreStartsOutstanding();
            }
        }
    } countStopOnLeaving{context, countStop};

    if (built.apiDispatcher) {
        PrivateStopIfStarted(initialization, logger);
    }
    TAVRIN_LOG(logger, Info) << "KovraServer is shutting down";
    if (built.idleTimer) {
        built.idleTimer->Stop();
        built.idleTimer.reset();
    }
    {
        std::lock_guard<std::mutex> lock(built.startMutex);
        built.start.reset();
    }
    built.appWillTerminateRegistration.reset();
    built.appDidEnterBackgroundRegistration.reset();
    built.appWillEnterForegroundRegistration.reset();
    {
        std::lock_guard<std::mutex> lock(built.continuationsMutex);
        built.continuations.clear();
    }
    built.endpointResolver.reset();
    built.callbackDispatcher.reset();
    built.endpointResolution.reset();
    if (built.protocol) {
        if (built.IsLatest()) {
            built.protocol->Disconnect();
        }
        built.protocol.reset();
    }
    boost::optional<std::string> onlineSessionId;
    {
        std::lock_guard<std::mutex> lock(built.onlineSessionIdMutex);
        onlineSessionId = std::exchange(built.onlineSessionId, boost::none);
    }
    if (built.sdkContext && onlineSessionId && built.services.telemetryEventNotifierRegistry) {
        built.services.telemetryEventNotifierRegistry->RemoveSessionTelemetryEventNotifier(*onlineSessionId);
    }
    built.telemetryEventNotifier.reset();
    built.sdkContext.reset();
    built.userMedia.reset();
    built.rendererFactory.reset();
    built.nullRendererFactory.reset();
    built.payloadPipelineObserverManagerBuilderFactory.reset();
    built.dataQualityNotifierBuilderFactory.reset();
    built.timerFactory.reset();
    built.services = KovraSessionServices();
    // The task running this keeps its dispatcher alive until it ends.
    built.apiDispatcher.reset();
    TAVRIN_LOG(logger, Info) << "KovraServer has shut down";
}

void KovraServer::StopAllUserMediaStreams(StreamEndedReason reason) const {
    const std::string text = StreamEndedReasonHelper::FromStreamEndedReasonToString(reason);
    userMediaStreams_.Visit([&text](const std::weak_ptr<tavrin::kovra::UserMediaStream>& weak) {
        if (const auto stream = weak.lock()) {
            if (const auto media = stream->GetMediaStream()) {
                media->Stop(text);
            }
        }
    });
}

bool KovraServer::TryDispatch(const std::shared_ptr<ApiDispatcher>& dispatcher, std::function<void()>&& task,
                              const char* description) {
    if (!dispatcher) {
        return false;
    }
    try {
        dispatcher->Dispatch<void>(std::move(task), description);
        return true;
    } catch (const std::exception& refused) {
        TAVRIN_DEBUG_ASSERT(false, "The API dispatcher refused [" << description << "]: " << refused.what());
        return false;
    }
}

void KovraServer::RunOperation(const char* name, const char* description, bool hasCallback, OperationNeeds needs,
                               const OperationFailure& fail, OperationTask&& task) {
    TAVRIN_CHECK(hasCallback, "Must provide a callback for " << name);
    const auto initialization = InitializedState();
    if (!initialization) {
        fail(RequestStatus::kNotInitialized);
        return;
    }
    if (!initialization->apiDispatcher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call " << name << " without an API dispatcher");
        fail(RequestStatus::kNotInitialized);
        return;
    }
    const auto self = shared_from_this();
    if (!TryDispatch(
            initialization->apiDispatcher,
            [self, initialization, needs, fail, task = std::move(task)] {
                if (!self->IsInitialized(initialization)) {
                    fail(RequestStatus::kNotInitialized);
                    return;
                }
                std::shared_ptr<StartState> start;
                if (needs == OperationNeeds::kStarted) {
                    start = initialization->LoadStart();
                    if (!start) {
                        fail(RequestStatus::kNotStarted);
                        return;
                    }
                }
                task(self, initialization, start);
            },
            description)) {
        fail(RequestStatus::kCapacity);
    }
}

void KovraServer::WhenResolvedAndInitialized(
    const std::weak_ptr<KovraServer>& weakSelf, const std::shared_ptr<Initialization>& initialization,
    std::function<void(const std::shared_ptr<KovraServer>&, RequestStatus)>&& fail,
    std::function<void(const std::shared_ptr<KovraServer>&, const KovraEndpointResolutionResult&)>&& work) {
    WhenEndpointResolved(initialization, [weakSelf, initialization, fail = std::move(fail),
                                          work = std::move(work)](const KovraEndpointResolutionResult* resolution) {
        const auto alive = weakSelf.lock();
        if (!alive) {
            return;
        }
        if (resolution == nullptr) {
            fail(alive, RequestStatus::kCapacity);
            return;
        }
        if (!alive->IsInitialized(initialization)) {
            fail(alive, RequestStatus::kNotInitialized);
            return;
        }
        work(alive, *resolution);
    });
}

namespace {

// Each call is handed to the dispatcher with copies of its arguments; a refusing dispatcher (a full queue)
// loses the call, with a warning, rather than throwing into the reporting thread.
template <typename... Args>
std::function<void(Args...)> WrapOnDispatcher(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                              std::function<void(Args...)> callback) {
    return [dispatcher, callback = std::move(callback)](Args... args) {
        try {
            dispatcher->Dispatch(
                [callback, copies = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                    std::apply(callback, std::move(copies));
                },
                "tavrin::sdk::api::kovra::KovraServer callback");
        } catch (const std::exception& refused) {
            TAVRIN_DEBUG_ASSERT(false, "The callback dispatcher refused a callback: " << refused.what());
        }
    };
}

// The registrations of one operation, ended once its caller is answered. The answer may come before the call
// that registered returns: a registration added after the end is ended at once, so none outlives the
// operation holding what it captured (the SDK context among them).
class OperationRegistrations {
public:
    void Add(std::unique_ptr<disposable::IDisposable> registration) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!ended_) {
                list_.AddDisposable(std::move(registration));
                return;
            }
        }
        if (registration) {
            registration->Dispose();
        }
    }

    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        list_.Dispose();
    }

private:
    std::mutex mutex_;
    bool ended_ = false;
    disposable::DisposableList list_;
};

// One result reaches the callback, on the dispatcher: the first call, or the time-out's when it comes first.
template <typename... Args, typename TimeoutAction>
std::function<void(Args...)> WrapWithTimeout(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                             const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                             std::chrono::microseconds timeout, std::function<void(Args...)> callback,
                                             TimeoutAction&& onTimeout) {
    const std::function<void(Args...)> wrapped = WrapOnDispatcher<Args...>(dispatcher, std::move(callback));
    const auto taken = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<environment::ITimer> timer = timerFactory->CreateTimer(timeout, "");
    timer->RegisterTimeoutHandler([wrapped, taken, onTimeout = std::forward<TimeoutAction>(onTimeout)](
                                      const std::shared_ptr<environment::ITimer>&) {
        if (!taken->exchange(true)) {
            onTimeout(wrapped);
        }
    });
    timer->Start();
    return [wrapped, taken, timer](Args... args) {
        timer->Stop();
        if (!taken->exchange(true)) {
            wrapped(std::forward<Args>(args)...);
        }
    };
}

constexpr std::chrono::microseconds OperationTimeout() {
    return std::chrono::duration_cast<std::chrono::microseconds>(KovraServer::kOperationTimeout);
}

// The callback of an operation that answers with an object, answered once on the callback dispatcher: the
// first answer, or kTimeout without an object once the operation time-out has passed.
template <typename Object>
std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus, const std::shared_ptr<Object>&)>
TimedOperationAnswer(
    const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<tavrin::kovra::Kovra>& self,
    std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus, const std::shared_ptr<Object>&)>
        callback) {
    using Callback = std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus,
                                        const std::shared_ptr<Object>&)>;
    return WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus, const std::shared_ptr<Object>&>(
        dispatcher, timerFactory, OperationTimeout(), std::move(callback),
        [self](const Callback& late) { late(self, RequestStatus::kTimeout, nullptr); });
}

RequestStatus FromResolution(const KovraEndpointResolutionResult& result) {
    switch (result.status) {
        case KovraEndpointResolutionStatus::Ok:
            return RequestStatus::kOk;
        case KovraEndpointResolutionStatus::UpgradeRequired:
            return RequestStatus::kUpgradeRequired;
        default:
            return RequestStatus::kFailed;
    }
}

}  // namespace

void KovraServer::Start(const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
                        const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) {
    Credentials credentials;
    credentials.authenticationToken = authenticationToken;
    RunStart(credentials, kStartDescription, authenticationCallback, onlineCallback, offlineCallback);
}

void KovraServer::Start(const std::string& applicationId, const std::string& secret,
                        const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                        const OfflineCallback& offlineCallback) {
    Credentials credentials;
    credentials.applicationId = applicationId;
    credentials.secret = secret;
    credentials.application = true;
    RunStart(credentials, kApplicationStartDescription, authenticationCallback, onlineCallback, offlineCallback);
}

void KovraServer::RunStart(const Credentials& credentials, const char* description,
                           const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                           const OfflineCallback& offlineCallback) {
    // Every outcome reaches the authentication callback: an empty one is refused here, not in the task.
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    RunOperation(
        "Start", description, static_cast<bool>(authenticationCallback), OperationNeeds::kInitialized,
        [self, authenticationCallback](RequestStatus status) { authenticationCallback(self, status, ""); },
        [credentials, authenticationCallback, onlineCallback, offlineCallback](
            const std::shared_ptr<KovraServer>& server, const std::shared_ptr<Initialization>& initialization,
            const std::shared_ptr<StartState>&) {
            server->StartTask(initialization, credentials, authenticationCallback, onlineCallback, offlineCallback);
        });
}

void KovraServer::StartTask(const std::shared_ptr<Initialization>& initialization, const Credentials& credentials,
                            const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                            const OfflineCallback& offlineCallback) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto dispatcher = initialization->callbackDispatcher->GetDispatcher();
    AuthenticationCallback guarded =
        WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus, const std::string&>(
            dispatcher, initialization->timerFactory, OperationTimeout(), authenticationCallback,
            [self](const AuthenticationCallback& wrapped) { wrapped(self, RequestStatus::kTimeout, ""); });
    const OnlineCallback online =
        onlineCallback ? WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&>(dispatcher, onlineCallback)
                       : OnlineCallback();
    const OfflineCallback offline =
        offlineCallback ? WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&>(dispatcher, offlineCallback)
                        : OfflineCallback();
    try {
        PrivateStopIfStarted(initialization, logger_);
        const std::shared_ptr<StartState> start = PrivateStart(initialization);
        const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
        WhenEndpointResolved(initialization, [weakSelf, initialization, start, credentials, guarded, online,
                                              offline](const KovraEndpointResolutionResult* resolution) {
            if (const auto alive = weakSelf.lock()) {
                alive->ConnectTask(initialization, start, credentials, resolution, guarded, online, offline);
            }
        });
    } catch (const std::exception& failure) {
        TAVRIN_LOG(logger_, Error) << "Start failed [" << failure.what() << "]";
        guarded(self, RequestStatus::kFailed, "");
    }
}

void KovraServer::ConnectTask(const std::shared_ptr<Initialization>& initialization,
                              const std::shared_ptr<StartState>& start, const Credentials& credentials,
                              const KovraEndpointResolutionResult* resolution,
                              const AuthenticationCallback& guardedCallback, const OnlineCallback& onlineCallback,
                              const OfflineCallback& offlineCallback) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    if (resolution == nullptr) {
        guardedCallback(self, RequestStatus::kCapacity, "");
        return;
    }
    if (!IsInitialized(initialization)) {
        guardedCallback(self, RequestStatus::kNotInitialized, "");
        return;
    }
    if (initialization->LoadStart() != start) {
        // A later start or a stop replaced this one while discovery ran.
        guardedCallback(self, RequestStatus::kFailed, "");
        return;
    }
    const RequestStatus resolved = FromResolution(*resolution);
    if (resolved != RequestStatus::kOk) {
        guardedCallback(self, resolved, "");
        return;
    }
    const std::shared_ptr<api::protocol::IProtocol> protocol = initialization->protocol;
    if (!protocol) {
        TAVRIN_LOG(logger_, Error) << "Protocol instance is not set";
        guardedCallback(self, RequestStatus::kFailed, "");
        return;
    }
    try {
        protocol->SetWebSocket(CreateManagedWebSocket(initialization, resolution->uri));
        const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
        const std::weak_ptr<Initialization> weakInitialization = initialization;
        // Taken here: the listeners run on the protocol client's thread, while a shutdown may release the context.
        const std::shared_ptr<tavrin::protocol::telemetry::TelemetryLogSink> logSink =
            initialization->sdkContext->GetTelemetryLogSink();
        start->disposables.AddDisposable(protocol->RegisterOnlineEventHandler(
            [weakSelf, weakInitialization, onlineCallback, logSink](const api::protocol::IProtocol& client) {
                const auto alive = weakSelf.lock();
                const auto built = weakInitialization.lock();
                if (!alive || !built) {
                    return true;
                }
                const std::string sessionId = client.GetSessionId();
                {
                    std::lock_guard<std::mutex> lock(built->onlineSessionIdMutex);
                    built->onlineSessionId = sessionId;
                }
                alive->sessionIdSubject_->OnNext(sessionId);
                if (logSink) {
                    logSink->SetSessionId(sessionId);
                }
                if (onlineCallback) {
                    onlineCallback(alive);
                }
                return true;
            }));
        start->disposables.AddDisposable(protocol->RegisterOfflineEventHandler(
            [weakSelf, offlineCallback, logSink](const api::protocol::IProtocol&) {
                const auto alive = weakSelf.lock();
                if (!alive) {
                    return true;
                }
                if (logSink) {
                    logSink->ClearSessionId();
                }
                if (offlineCallback) {
                    offlineCallback(alive);
                }
                return true;
            }));
        const std::weak_ptr<StartState> weakStart = start;
        start->disposables.AddDisposable(protocol->RegisterStreamEndedEventHandler(
            [weakSelf, start](const api::protocol::IProtocol&, const std::string& streamId,
                              const api::protocol::StreamEndedData& data) {
                if (const auto alive = weakSelf.lock()) {
                    alive->OnStreamEnded(start, streamId, data.reason);
                }
                return true;
            }));
        const std::weak_ptr<api::protocol::IProtocol> weakProtocol = protocol;
        start->disposables.AddDisposable(initialization->Common().disposableFactory_->CreateAnyDisposable(
            [weakProtocol, latest = initialization->latest, generation = initialization->generation] {
                const auto client = weakProtocol.lock();
                if (client && latest->load() == generation) {
                    client->Disconnect();
                }
            }));
        TAVRIN_LOG(logger_, Info) << "[Protocol] Connecting using " << protocol->GetInfo();
        const auto reply = [weakSelf, guardedCallback](const api::protocol::RequestStatus& outcome,
                                                       const std::string& word, const std::string& sessionId) {
            const auto alive = weakSelf.lock();
            if (!alive || !guardedCallback) {
                return;
            }
            if (outcome == api::protocol::RequestStatus::Ok) {
                guardedCallback(alive, RequestStatus::kOk, sessionId);
            } else {
                guardedCallback(alive, api::common::RequestStatusHelper::FromString(word), "");
            }
        };
        if (credentials.application) {
            protocol->Connect(credentials.applicationId, credentials.secret, reply);
        } else {
            protocol->Connect(credentials.authenticationToken, reply);
        }
    } catch (const std::exception& failure) {
        TAVRIN_LOG(logger_, Error) << "Connecting to the backend failed [" << failure.what() << "]";
        guardedCallback(self, RequestStatus::kFailed, "");
    }
}

std::shared_ptr<KovraServer::StartState> KovraServer::PrivateStart(
    const std::shared_ptr<Initialization>& initialization) {
    auto start = std::make_shared<StartState>();
    std::lock_guard<std::mutex> lock(initialization->startMutex);
    initialization->start = start;
    return start;
}

void KovraServer::WhenEndpointResolved(const std::shared_ptr<Initialization>& initialization,
                                       std::function<void(const KovraEndpointResolutionResult*)>&& work) {
    const std::shared_ptr<KovraEndpointResolver::ResolutionFuture> future = initialization->endpointResolution;
    auto run = [future, work]() {
        KovraEndpointResolutionResult failed;
        try {
            const KovraEndpointResolutionResult& result = future->Get();
            work(&result);
            return;
        } catch (const std::exception& failure) {
            failed.message = failure.what();
        }
        work(&failed);
    };
    if (future->WaitFor(std::chrono::microseconds(0)) == threading::FutureStatus::Ready) {
        run();
        return;
    }
    const std::weak_ptr<Initialization> weakInitialization = initialization;
    // Taken out when the continuation runs, so that nothing the work holds stays with the initialisation.
    struct Pending {
        std::mutex mutex;
        std::function<void()> run;
        std::function<void(const KovraEndpointResolutionResult*)> work;
    };
    auto pending = std::make_shared<Pending>();
    pending->run = std::move(run);
    pending->work = std::move(work);
    auto continuation = std::make_shared<threading::FutureContinuation>(
        [weakInitialization, pending]() -> std::unique_ptr<disposable::IDisposable> {
            std::function<void()> taken;
            std::function<void(const KovraEndpointResolutionResult*)> refused;
            {
                std::lock_guard<std::mutex> lock(pending->mutex);
                taken = std::move(pending->run);
                refused = std::move(pending->work);
                pending->run = nullptr;
                pending->work = nullptr;
            }
            const auto built = weakInitialization.lock();
            if (!built || !taken) {
                return nullptr;
            }
            if (!TryDispatch(built->apiDispatcher, std::move(taken), kResolvedDescription)) {
                refused(nullptr);
            }
            return nullptr;
        });
    {
        std::lock_guard<std::mutex> lock(initialization->continuationsMutex);
        initialization->continuations.push_back(continuation);
    }
    future->AddContinuation(continuation);
}

void KovraServer::Stop() {
    const auto initialization = InitializedState();
    if (!initialization) {
        return;
    }
    if (!initialization->apiDispatcher) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call Stop without an API dispatcher");
        return;
    }
    const auto self = shared_from_this();
    TryDispatch(
        initialization->apiDispatcher,
        [self, initialization] {
            if (self->IsInitialized(initialization)) {
                PrivateStopIfStarted(initialization, self->logger_);
            }
        },
        kStopDescription);
}

void KovraServer::PrivateStopIfStarted(const std::shared_ptr<Initialization>& initialization,
                                       const std::shared_ptr<logging::Logger>& logger) {
    const std::shared_ptr<StartState> start = initialization->LoadStart();
    if (!start) {
        return;
    }
    TAVRIN_LOG(logger, Info) << "KovraServer is stopping";
    StopAllPublishers(start, StreamEndedReason::KovraStop, logger);
    StopMediaStreams(start, StreamEndedReason::KovraStop,
                     [](const std::shared_ptr<IActiveSubscriber>&) { return true; });

    std::vector<std::shared_ptr<threading::IFuture<void>>> cleanups;
    start->publishers->Visit([&cleanups](const std::string&, const std::weak_ptr<IActivePublisher>& weak) {
        if (const auto publisher = weak.lock()) {
            cleanups.push_back(publisher->EnsureCleanup());
        }
    });
    start->subscribers->Visit([&cleanups](const std::string&, const std::weak_ptr<IActiveSubscriber>& weak) {
        if (const auto subscriber = weak.lock()) {
            cleanups.push_back(subscriber->EnsureCleanup());
        }
    });
    if (!cleanups.empty() && initialization->sdkContext) {
        const auto all = initialization->Common().futureFactory_->Aggregate<void>(cleanups);
        if (all->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kStreamCleanupTimeout)) !=
            threading::FutureStatus::Ready) {
            TAVRIN_DEBUG_ASSERT(false, "Timed out while waiting for streams to cleanup");
        }
    }
    // Newest first: the protocol client disconnects before the listeners go.
    start->disposables.Dispose();
    {
        std::lock_guard<std::mutex> lock(initialization->startMutex);
        if (initialization->start == start) {
            initialization->start.reset();
        }
    }
    if (initialization->sdkContext && initialization->sdkContext->GetTelemetryLogSink()) {
        initialization->sdkContext->GetTelemetryLogSink()->ClearSessionId();
    }
    TAVRIN_LOG(logger, Info) << "KovraServer has stopped";
}

std::shared_ptr<networking::IWebSocket> KovraServer::CreateManagedWebSocket(
    const std::shared_ptr<Initialization>& initialization, const std::string& uri) const {
    const std::weak_ptr<const KovraServer> weakSelf = shared_from_this();
    auto provider = [weakSelf, uri]() -> std::shared_ptr<networking::IWebSocket> {
        if (const auto self = weakSelf.lock()) {
            if (self->InitializedState()) {
                if (auto socket = self->TryCreateRawWebSocket(uri)) {
                    return *socket;
                }
            }
        }
        TAVRIN_DEBUG_ASSERT(false, "Unable to create WebSocket for URI ["
                                       << uri << "]. KovraServer may not be initialized or has gone out of scope");
        return nullptr;
    };
    const peer::CommonObjectFactory& common = initialization->Common();
    return std::make_shared<networking::ManagedWebSocket>(std::move(provider), common.disposableFactory_,
                                                          common.eventHandlerFactory_, common.threadFactory_, logger_);
}

boost::optional<std::shared_ptr<networking::IWebSocket>> KovraServer::TryCreateRawWebSocket(
    const std::string& uri) const {
    const auto initialization = InitializedState();
    if (!initialization || !initialization->apiDispatcher) {
        return boost::none;
    }
    const auto self = shared_from_this();
    const auto create = [self, initialization, uri]() -> boost::optional<std::shared_ptr<networking::IWebSocket>> {
        if (!self->IsInitialized(initialization)) {
            return boost::none;
        }
        const bool secure = uri.size() >= 3 && std::tolower(static_cast<unsigned char>(uri[0])) == 'w' &&
                            std::tolower(static_cast<unsigned char>(uri[1])) == 's' &&
                            std::tolower(static_cast<unsigned char>(uri[2])) == 's';
        const auto notifier = initialization->telemetryEventNotifier
                                  ->DecorateWithKind(secure ? tavrin::protocol::telemetry::TelemetryMetricKind::Https
                                                            : tavrin::protocol::telemetry::TelemetryMetricKind::Http)
                                  ->DecorateWithResource(uri);
        const peer::CommonObjectFactory& common = initialization->Common();
        return std::shared_ptr<networking::IWebSocket>(std::make_shared<networking::SslWebSocket>(
            uri, initialization->connectionTimeout, notifier, common.eventHandlerFactory_, common.timeProvider_,
            common.threadFactory_, self->logger_));
    };
    std::unique_ptr<threading::IUniqueFuture<boost::optional<std::shared_ptr<networking::IWebSocket>>>> future;
    try {
        future = initialization->apiDispatcher->Dispatch<boost::optional<std::shared_ptr<networking::IWebSocket>>>(
            create, kCreateWebSocketDescription);
    } catch (const std::exception&) {
        // A full queue: this attempt fails now, the socket's next attempt asks again.
        return boost::none;
    }
    if (future->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kWebSocketCreationTimeout)) !=
        threading::FutureStatus::Ready) {
        return boost::none;
    }
    return future->Get();
}

void KovraServer::OnStreamEnded(const std::shared_ptr<StartState>& start, const std::string& streamId,
                                const std::string& reason) const {
    TAVRIN_LOG(logger_, Info) << "Stream [" << streamId << "] ended for reason [" << reason << "]";
    std::weak_ptr<IActiveSubscriber> subscriber;
    if (start->subscribers->TryValueFor(streamId, &subscriber)) {
        if (const auto alive = subscriber.lock()) {
            TAVRIN_LOG(logger_, Debug) << "Notifying downloading media stream of stream ended";
            alive->End(reason);
        }
    }
    start->subscribers->RemoveMapping(streamId);
    std::weak_ptr<IActivePublisher> publisher;
    if (start->publishers->TryValueFor(streamId, &publisher)) {
        if (const auto alive = publisher.lock()) {
            TAVRIN_LOG(logger_, Debug) << "Notifying uploading publisher of stream ended";
            alive->End(reason);
        }
    }
    start->publishers->RemoveMapping(streamId);
    UpdateIdleStatus();
}

void KovraServer::StopAllPublishers(const std::shared_ptr<StartState>& start, StreamEndedReason reason,
                                    const std::shared_ptr<logging::Logger>& logger) {
    if (!start) {
        return;
    }
    const std::string text = StreamEndedReasonHelper::FromStreamEndedReasonToString(reason);
    start->publishers->Visit([&text, &logger](const std::string&, const std::weak_ptr<IActivePublisher>& weak) {
        const auto publisher = weak.lock();
        if (!publisher || publisher->HasEnded() || publisher->IsDetached()) {
            return;
        }
        TAVRIN_LOG(logger, Debug) << "Attempting to stop publisher [" << publisher->GetStreamId() << "]";
        publisher->Stop(text);
    });
}

uint64_t KovraServer::StopMediaStreams(
    const std::shared_ptr<StartState>& start, StreamEndedReason reason,
    const std::function<bool(const std::shared_ptr<IActiveSubscriber>&)>& predicate) {
    if (!start) {
        return 0;
    }
    const std::string text = StreamEndedReasonHelper::FromStreamEndedReasonToString(reason);
    uint64_t stopped = 0;
    start->subscribers->Visit([&](const std::string&, const std::weak_ptr<IActiveSubscriber>& weak) {
        const auto subscriber = weak.lock();
        if (!subscriber || !predicate(subscriber)) {
            return;
        }
        subscriber->Stop(text);
        ++stopped;
    });
    return stopped;
}

void KovraServer::UpdateIdleStatus() const {
    const auto initialization = InitializedState();
    if (!initialization) {
        return;
    }
    const auto self = shared_from_this();
    TryDispatch(
        initialization->apiDispatcher,
        [self, initialization] {
            if (!self->IsInitialized(initialization)) {
                return;
            }
            bool idle = true;
            if (const auto start = initialization->LoadStart()) {
                start->subscribers->Visit([&idle](const std::string&, const std::weak_ptr<IActiveSubscriber>& weak) {
                    idle = idle && weak.expired();
                });
                if (idle) {
                    start->publishers->Visit([&idle](const std::string&, const std::weak_ptr<IActivePublisher>& weak) {
                        idle = idle && weak.expired();
                    });
                }
            }
            self->isIdleStatus_->SetValue(idle);
        },
        kIdleDescription);
}

void KovraServer::OnAppWillTerminate() {
    Stop();
    Shutdown();
}

void KovraServer::OnAppDidEnterBackground() {
    TAVRIN_LOG(logger_, Info) << "App entered background";
    const auto initialization = InitializedState();
    if (!initialization || !initialization->apiDispatcher) {
        return;
    }
    const auto self = shared_from_this();
    // Queued, not waited for: the thread that delivers application-state events never waits on the session.
    TryDispatch(
        initialization->apiDispatcher,
        [self, initialization] {
            if (!self->IsInitialized(initialization)) {
                return;
            }
            const auto& permissions = initialization->services.appPermissions;
            const auto start = initialization->LoadStart();
            if (permissions && !permissions->CanPlayAudioInBackground()) {
                const uint64_t stopped = StopMediaStreams(
                    start, StreamEndedReason::AppBackground, [](const std::shared_ptr<IActiveSubscriber>& subscriber) {
                        return subscriber->EndStreamWhenBackgroundingWithoutAudioPermissions();
                    });
                if (stopped != 0) {
                    TAVRIN_LOG(self->logger_, Info)
                        << "App does not have permission to play back audio while in background, had to stop ["
                        << stopped << "] subscribers";
                }
            }
            if (permissions && !permissions->CanRecordAudioInBackground()) {
                TAVRIN_LOG(self->logger_, Info) << "App does not have permission to record audio while in "
                                                   "background, now stopping publishers and local media streams";
                StopAllPublishers(start, StreamEndedReason::AppBackground, self->logger_);
                self->StopAllUserMediaStreams(StreamEndedReason::AppBackground);
            }
        },
        kBackgroundDescription);
}

void KovraServer::OnAppWillEnterForeground() {
    TAVRIN_LOG(logger_, Info) << "App entering foreground";
}

namespace {

std::shared_ptr<webrtc::RtcConfiguration> ToWebrtcConfiguration(
    const std::shared_ptr<const api::protocol::RtcConfiguration>& configuration) {
    auto converted = std::make_shared<webrtc::RtcConfiguration>();
    if (!configuration) {
        return converted;
    }
    for (const auto& server : configuration->iceServers) {
        converted->iceServers.push_back(webrtc::RtcIceServer{server.urls, server.username, server.credential});
    }
    switch (configuration->iceTransports) {
        case api::protocol::RtcIceTransportsType::None:
            converted->iceTransports = webrtc::RtcIceTransportsType::kNone;
            break;
        case api::protocol::RtcIceTransportsType::Relay:
            converted->iceTransports = webrtc::RtcIceTransportsType::kRelay;
            break;
        default:
            converted->iceTransports = webrtc::RtcIceTransportsType::kAll;
            break;
    }
    return converted;
}

std::string Describe(const std::shared_ptr<webrtc::PeerConnectionError>& error) {
    std::ostringstream text;
    if (error) {
        text << *error;
    }
    return text.str();
}

boost::optional<std::chrono::microseconds> RoundTripTime(const KovraEndpointResolutionResult& resolution) {
    if (resolution.latency) {
        return *resolution.latency;
    }
    return boost::none;
}

// The endpoint's HTTP round-trip time in whole milliseconds, delivered once during the subscription,
// or an observable that only completes when none was measured.
std::shared_ptr<media::ILatencyMonitor::LatencyObservable> KovraServerRoundTripTimeObservable(
    const peer::CommonObjectFactory& common, const boost::optional<std::chrono::microseconds>& roundTripTime) {
    using Milliseconds = std::chrono::milliseconds;
    const boost::optional<Milliseconds> value =
        roundTripTime ? boost::make_optional(std::chrono::duration_cast<Milliseconds>(*roundTripTime)) : boost::none;
    const auto disposables = common.disposableFactory_;
    return common.observableFactory_->CreateObservable<Milliseconds, std::exception>(
        [value, disposables](const std::shared_ptr<observable::ISubscriber<Milliseconds, std::exception>>& target) {
            if (value) {
                target->OnNext(*value);
            }
            target->OnCompleted();
            return disposables->CreateAnyDisposable([] {});
        });
}

}  // namespace

std::unique_ptr<disposable::IDisposable> KovraServer::CreatePeerConnection(
    const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<ApiDispatcher>& dispatcher,
    std::function<void(const std::shared_ptr<webrtc::IRtcPeerConnection>&)>&& onSuccess,
    std::function<void(const std::string&)>&& onFailure) const {
    const peer::CommonObjectFactory& common = initialization->Common();
    const std::shared_ptr<webrtc::IRtcPeerConnectionBuilder> builder =
        initialization->sdkContext->GetWebrtcObjectFactory()
            ->GetRtcPeerConnectionBuilderFactory()
            ->CreatePeerConnectionBuilder();
    const auto& mapping = initialization->streamingSourceMapping;
    if (!mapping.PatternToReplace.empty()) {
        builder->WithStreamingSourceMapping(
            webrtc::StreamingSourceMapping{boost::regex(mapping.PatternToReplace), mapping.Replacement});
    }
    builder->WithTimeSeriesBuilderFactory(common.timeSeriesBuilderFactory_);
    uint64_t connectionId = 0;
    builder->WithGeneratedRtcPeerConnectionId(&connectionId);
    builder->WithLocalMediaStreamDecorator(std::make_shared<webrtc::NonStoppableMediaStreamDecorator>(
        common.eventHandlerFactory_, common.disposableFactory_));

    const auto timeProvider = common.timeProvider_;
    const auto started = timeProvider->GetSteadyClockTimePoint();
    const auto logger = logger_;
    const std::shared_ptr<SdkContext> context = initialization->sdkContext;
    auto failure = std::make_shared<std::function<void(const std::string&)>>(std::move(onFailure));
    return common.tlsCertificateAndRsaKeyObservable_->Take(1)
        ->ObserveOn(dispatcher->GetDispatcher())
        ->Subscribe(observable::Subscriber<peer::CommonObjectFactory::CertificateAndKey, std::exception>(
            [builder, timeProvider, started, logger, context, onSuccess = std::move(onSuccess),
             failure](const peer::CommonObjectFactory::CertificateAndKey& certificate) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                    timeProvider->GetSteadyClockTimePoint() - started);
                TAVRIN_LOG(logger, Info) << "It took [" << elapsed.count()
                                         << "us] for TLS Certificate and RSA Key observable to resolve for "
                                            "KovraServer::CreatePeerConnection";
                builder->WithITlsCertificateAndRsaKey(certificate);
                std::shared_ptr<webrtc::IRtcPeerConnection> connection;
                std::string error;
                if (!builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) {
                    (*failure)(error);
                    return;
                }
                connection->AddDisposable(
                    context->GetDisposableFactory()->CreateAnyDisposable([held = context]() mutable { held.reset(); }));
                onSuccess(connection);
            },
            [] {},
            [failure](const std::exception& error) {
                std::ostringstream text;
                text << "Error while waiting on Tls Certificate and Rsa Key [" << error.what() << " ]";
                TAVRIN_DEBUG_ASSERT(false, text.str());
                (*failure)(text.str());
            }));
}

// The shared state of one subscription, from the stream set-up to the delivery of its media stream.
class KovraServer::SubscribeFlow : public std::enable_shared_from_this<KovraServer::SubscribeFlow> {
public:
    std::weak_ptr<KovraServer> session;
    std::shared_ptr<Initialization> initialization;
    std::string streamToken;
    tavrin::kovra::SubscribeOptions options;
    SubscribeCallback callback;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection;
    std::weak_ptr<api::protocol::IProtocol> protocol;
    std::shared_ptr<SubscriberTable> table;
    std::shared_ptr<tavrin::protocol::sdp::SdpStringReaderWriter> sdp;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<TelemetryRegistry> telemetryRegistry;
    std::shared_ptr<const MetricObserver> metricObserver;
    // The backend session id when the request was sent: the stream's telemetry carries it.
    std::string backendSessionId;
    // Written once, by the stream-created handler, before any step that reads them starts.
    std::string streamId;
    std::shared_ptr<TelemetryNotifier> streamTelemetry;
    // Half the endpoint's round-trip time, the one source of the media stream's latency.
    std::shared_ptr<media::ILatencyMonitor> latencyMonitor;
    std::once_flag completion;
    std::mutex registrationMutex;
    std::unique_ptr<disposable::IDisposable> addStreamRegistration;

    void DropRegistration() {
        std::unique_ptr<disposable::IDisposable> registration;
        {
            std::lock_guard<std::mutex> lock(registrationMutex);
            registration = std::move(addStreamRegistration);
        }
        registration.reset();
    }

    void Fail(RequestStatus status) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        std::call_once(completion, [&] {
            TAVRIN_LOG(logger, Warn) << "Failed to subscribe to stream [" << streamId << "] with status ["
                                     << api::common::RequestStatusHelper::ToString(status) << "]";
            if (!streamId.empty()) {
                table->RemoveMapping(streamId);
                alive->UpdateIdleStatus();
                RemoveStreamTelemetry(telemetryRegistry, streamId);
            }
            callback(alive, status, nullptr);
            DropRegistration();
            ReleaseConnection();
        });
    }

    // A subscription that failed releases its connection; a delivered one leaves it to the subscriber.
    void ReleaseConnection() {
        if (connection) {
            connection->Cleanup();
        }
    }

    void Deliver(const std::shared_ptr<webrtc::IMediaStream>& remote) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        if (streamId.empty()) {
            TAVRIN_LOG(logger, Error) << "A valid stream id should be set when the remote stream arrives";
            Fail(RequestStatus::kFailed);
            return;
        }
        if (!KovraSessionSecrets::IsDecodableStreamToken(streamToken)) {
            TAVRIN_LOG(logger, Warn) << "Unable to parse stream token [" << KovraSessionSecrets::kMask << "]";
            Fail(RequestStatus::kBadRequest);
            return;
        }
        const peer::CommonObjectFactory& common = initialization->Common();
        const auto media = MediaStream::CreateMediaStream(
            remote, options.OriginStreamId, common.disposableFactory_, initialization->rendererFactory,
            initialization->nullRendererFactory, streamTelemetry->DecorateWithResource("download"),
            StreamMetricObserver(metricObserver, streamId), latencyMonitor, common.eventHandlerFactory_,
            initialization->timerFactory, logger);
        const auto subscriber =
            std::make_shared<MediaStreamWithPeerConnection>(connection, common.eventHandlerFactory_);
        subscriber->Adopt(media);
        const std::weak_ptr<api::protocol::IProtocol> weakProtocol = protocol;
        const std::string id = streamId;
        const auto log = logger;
        const auto registry = telemetryRegistry;
        subscriber->AddDisposable(subscriber->RegisterStopEventHandler(
            [weakProtocol, id, log, registry](const std::shared_ptr<IActiveSubscriber>&, const std::string& reason) {
                // Whether or not the backend can still be told, the stream's telemetry ends here.
                RemoveStreamTelemetry(registry, id);
                const auto client = weakProtocol.lock();
                if (!client) {
                    return true;
                }
                client->DestroyStream(id, reason,
                                      [id, reason, log](const api::protocol::RequestStatus& outcome,
                                                        const std::string& word, const std::string&) {
                                          if (outcome == api::protocol::RequestStatus::Ok) {
                                              TAVRIN_LOG(log, Info) << "[View] Destroyed stream [" << id
                                                                    << "] with reason [" << reason << "]";
                                          } else {
                                              TAVRIN_LOG(log, Warn)
                                                  << "[View] Failed to destroy stream [" << id << "] with reason ["
                                                  << reason << "] with status [" << word << "]";
                                          }
                                      });
                return true;
            }));
        table->Insert(streamId, std::weak_ptr<IActiveSubscriber>(subscriber));
        alive->UpdateIdleStatus();
        std::call_once(completion, [&] {
            callback(alive, RequestStatus::kOk, subscriber);
            DropRegistration();
        });
    }
};

void KovraServer::Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                            const tavrin::kovra::SubscribeOptions& options) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const std::string token = boost::algorithm::trim_copy(streamToken);
    RunOperation(
        "Subscribe",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Subscribe(const std::string &, const "
        "tavrin::kovra::Kovra::SubscribeCallback &, const tavrin::kovra::SubscribeOptions &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [token, callback, options](const std::shared_ptr<KovraServer>& server,
                                   const std::shared_ptr<Initialization>& initialization,
                                   const std::shared_ptr<StartState>& start) {
            server->SubscribeTask(initialization, start, token, callback, options);
        });
}

void KovraServer::SubscribeTask(const std::shared_ptr<Initialization>& initialization,
                                const std::shared_ptr<StartState>& start, const std::string& streamToken,
                                const SubscribeCallback& callback, const tavrin::kovra::SubscribeOptions& options) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto registrations = std::make_shared<OperationRegistrations>();
    const SubscribeCallback wrapped = TimedOperationAnswer<tavrin::kovra::MediaStream>(
        initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, self,
        SubscribeCallback([registrations, callback](const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
                                                    RequestStatus status,
                                                    const std::shared_ptr<tavrin::kovra::MediaStream>& stream) {
            registrations->End();
            callback(kovra, status, stream);
        }));
    if (!initialization->protocol) {
        wrapped(self, RequestStatus::kNotStarted, nullptr);
        return;
    }
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    WhenResolvedAndInitialized(
        weakSelf, initialization,
        [wrapped](const std::shared_ptr<KovraServer>& alive, RequestStatus status) { wrapped(alive, status, nullptr); },
        [weakSelf, initialization, start, streamToken, options, wrapped, registrations](
            const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
            const auto roundTripTime = RoundTripTime(resolution);
            const auto logger = alive->logger_;
            registrations->Add(alive->CreatePeerConnection(
                initialization, initialization->apiDispatcher,
                [weakSelf, initialization, start, streamToken, options, wrapped,
                 roundTripTime](const std::shared_ptr<webrtc::IRtcPeerConnection>& connection) {
                    const auto session = weakSelf.lock();
                    if (!session) {
                        return;
                    }
                    auto flow = std::make_shared<SubscribeFlow>();
                    flow->session = session;
                    flow->initialization = initialization;
                    flow->streamToken = streamToken;
                    flow->options = options;
                    flow->callback = wrapped;
                    flow->connection = connection;
                    flow->protocol = initialization->protocol;
                    flow->table = start->subscribers;
                    flow->sdp = initialization->sdkContext->GetSdpObjectFactory()->GetSdpStringReaderWriter();
                    flow->logger = session->logger_;
                    flow->telemetryRegistry = initialization->services.telemetryEventNotifierRegistry;
                    flow->metricObserver = initialization->services.telemetryMetricObserver;
                    flow->backendSessionId = initialization->protocol ? initialization->protocol->GetSessionId() : "";
                    flow->latencyMonitor =
                        initialization->sdkContext->GetMediaObjectFactory()
                            ->latencyMonitorFactory_->CreateRoundTripTimeLatencyMonitor(
                                KovraServerRoundTripTimeObservable(initialization->Common(), roundTripTime));
                    const std::weak_ptr<SubscribeFlow> weakFlow = flow;
                    {
                        std::lock_guard<std::mutex> lock(flow->registrationMutex);
                        flow->addStreamRegistration = connection->RegisterOnAddStreamHandler(
                            [weakFlow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                       const std::shared_ptr<webrtc::IMediaStream>& remote) {
                                if (const auto current = weakFlow.lock()) {
                                    TAVRIN_LOG(current->logger, Info) << "[View] Got remote media stream.";
                                    current->Deliver(remote);
                                }
                                return true;
                            });
                    }
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    const auto created = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const api::protocol::CreateStreamData& data) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            flow->Fail(api::common::RequestStatusHelper::FromString(word));
                            return;
                        }
                        if (!data.streamId || data.streamId->empty()) {
                            TAVRIN_LOG(flow->logger, Error) << "Response is expected to contain a stream ID";
                            flow->Fail(RequestStatus::kFailed);
                            return;
                        }
                        flow->streamTelemetry =
                            RegisterStreamTelemetry(flow->telemetryRegistry, flow->backendSessionId, *data.streamId);
                        flow->connection->UpdateIce(ToWebrtcConfiguration(data.rtcConfiguration));
                        flow->streamId = *data.streamId;
                        TAVRIN_LOG(flow->logger, Info)
                            << "[View] Created downloader stream [" << flow->streamId << "], data [" << data << "].";
                    };
                    const auto offered = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const std::string& offer) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[View] Create offer SDP failed with reason [" << word << "]";
                            flow->Fail(api::common::RequestStatusHelper::FromString(word));
                            return;
                        }
                        TAVRIN_LOG(flow->logger, Debug)
                            << "[View] Remote Offer SDP [" << KovraSessionSecrets::MaskIcePasswords(offer) << "]";
                        auto description = std::make_shared<webrtc::RtcSessionDescription>();
                        if (!flow->sdp->TryFromString(offer, &description->sdp)) {
                            TAVRIN_LOG(flow->logger, Warn) << "[View] Failed to parse offer description.";
                            flow->Fail(RequestStatus::kFailed);
                            return;
                        }
                        description->type = webrtc::RtcSdpType::kOffer;
                        flow->connection->SetRemoteDescription(
                            description,
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& remoteSet) {
                                auto answerOptions = std::make_shared<webrtc::RtcOfferOptions>();
                                answerOptions->offerToReceiveVideo = 1;
                                answerOptions->offerToReceiveAudio = 1;
                                remoteSet->CreateAnswer(
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& answering,
                                           const std::shared_ptr<webrtc::RtcSessionDescription>& answer) {
                                        const auto client = flow->protocol.lock();
                                        std::string text;
                                        if (!client || !answer || !answer->sdp ||
                                            !flow->sdp->TryToString(*answer->sdp, &text)) {
                                            flow->Fail(RequestStatus::kFailed);
                                            return;
                                        }
                                        client->SetAnswerDescription(
                                            flow->streamId, text,
                                            [flow, answering](const api::protocol::RequestStatus& acknowledged,
                                                              const std::string& status, const std::string& returned) {
                                                if (acknowledged != api::protocol::RequestStatus::Ok) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[View] Failed to get answer description.";
                                                    flow->Fail(api::common::RequestStatusHelper::FromString(status));
                                                    return;
                                                }
                                                TAVRIN_LOG(flow->logger, Info)
                                                    << "[View] Set answer description: Answer SDP ["
                                                    << KovraSessionSecrets::MaskIcePasswords(returned) << "]";
                                                auto local = std::make_shared<webrtc::RtcSessionDescription>();
                                                if (!flow->sdp->TryFromString(returned, &local->sdp)) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[View] Failed to parse answer description.";
                                                    flow->Fail(RequestStatus::kFailed);
                                                    return;
                                                }
                                                local->type = webrtc::RtcSdpType::kAnswer;
                                                answering->SetLocalDescription(
                                                    local,
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&) {
                                                        TAVRIN_LOG(flow->logger, Info)
                                                            << "[View] Set answer description.";
                                                    },
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                                        TAVRIN_LOG(flow->logger, Warn)
                                                            << "[View] Failed to set answer description with ["
                                                            << Describe(error) << "]";
                                                        flow->Fail(RequestStatus::kFailed);
                                                    });
                                            });
                                    },
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                        TAVRIN_LOG(flow->logger, Info)
                                            << "[View] Failed to create answer with [" << Describe(error) << "]";
                                        flow->Fail(RequestStatus::kFailed);
                                    },
                                    answerOptions);
                            },
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                   const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                TAVRIN_LOG(flow->logger, Info)
                                    << "[View] Failed to set remote description with [" << Describe(error) << "]";
                                flow->Fail(RequestStatus::kFailed);
                            });
                    };
                    const auto client = initialization->protocol;
                    client->CreateDownloader(streamToken, networkType, roundTripTime, created, offered, options);
                },
                [weakSelf, wrapped, logger](const std::string& error) {
                    TAVRIN_LOG(logger, Warn) << "[View] Unable to create peer connection with error [" << error << "]";
                    if (const auto session = weakSelf.lock()) {
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                    }
                }));
        });
}

namespace {

// What a publisher calls when it is stopped: it leaves the table, and the backend is asked to destroy its
// stream; the reply ends the publisher, with the stop reason or, for remote URIs, with none.
Publisher::StopPublisherCallback MakePublisherStop(const std::weak_ptr<const KovraServer>& weakSession,
                                                   const std::shared_ptr<KovraServer::PublisherTable>& table,
                                                   const std::weak_ptr<api::protocol::IProtocol>& weakProtocol,
                                                   const std::shared_ptr<TelemetryRegistry>& telemetryRegistry,
                                                   const std::shared_ptr<logging::Logger>& logger, bool endWithReason,
                                                   std::function<void()> updateIdleStatus) {
    return [weakSession, table, weakProtocol, telemetryRegistry, logger, endWithReason, updateIdleStatus](
               const std::shared_ptr<Publisher>& publisher, const std::string& reason) {
        if (!weakSession.lock()) {
            return;
        }
        const std::string streamId = publisher->GetStreamId();
        table->RemoveMapping(streamId);
        updateIdleStatus();
        RemoveStreamTelemetry(telemetryRegistry, streamId);
        const auto client = weakProtocol.lock();
        if (!client) {
            return;
        }
        const std::weak_ptr<Publisher> weakPublisher = publisher;
        client->DestroyStream(
            streamId, reason,
            [logger, weakPublisher, streamId, reason, endWithReason](const api::protocol::RequestStatus& outcome,
                                                                     const std::string& word, const std::string&) {
                if (outcome == api::protocol::RequestStatus::Ok) {
                    TAVRIN_LOG(logger, Info) << "[Publish] Destroyed stream [" << streamId << "]";
                } else {
                    TAVRIN_LOG(logger, Warn)
                        << "[Publish] Failed to destroy stream [" << streamId << "] for reason [" << word << "]";
                }
                if (const auto alive = weakPublisher.lock()) {
                    alive->End(endWithReason ? reason : std::string());
                }
            });
    };
}

std::shared_ptr<Publisher::Dispatcher> MakePublisherDispatcher(const peer::CommonObjectFactory& common,
                                                               const std::string& streamId) {
    const auto dispatcher = common.dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
        KovraServer::kDispatcherCapacity, "Publisher " + streamId, threading::ProducerConsumerOverflowPolicy::Fail,
        false);
    return common.dispatcherFactory_->CreateWaitableDispatcher(
        common.dispatcherFactory_->EnsureThreadSafety(dispatcher));
}

bool IsDetached(const std::vector<std::string>& options) {
    return std::find(options.begin(), options.end(), "detached") != options.end();
}

using PublishCallback = tavrin::kovra::Kovra::PublishCallback;

}  // namespace

// The shared state of one local publication.
class KovraServer::PublishFlow {
public:
    std::weak_ptr<KovraServer> session;
    std::shared_ptr<Initialization> initialization;
    PublishCallback callback;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection;
    std::shared_ptr<PublisherWithPeerConnection> handle;
    std::weak_ptr<api::protocol::IProtocol> protocol;
    std::shared_ptr<PublisherTable> table;
    std::shared_ptr<tavrin::kovra::MediaStream> mediaStream;
    std::shared_ptr<tavrin::protocol::sdp::SdpStringReaderWriter> sdp;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<TelemetryRegistry> telemetryRegistry;
    // The backend session id when the publication went ahead: the stream's telemetry carries it.
    std::string backendSessionId;
    std::atomic<bool> adopted{false};

    void Fail(RequestStatus status, const std::string& endReason) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        if (adopted) {
            // Ending is not stopping: the stream's telemetry ends here instead.
            RemoveStreamTelemetry(telemetryRegistry, handle->GetStreamId());
            handle->End(endReason);
        }
        callback(alive, status, nullptr);
        alive->UpdateIdleStatus();
        ReleaseConnection();
    }

    // A publication that failed releases its connection, through its handle once that stands for a publisher.
    void ReleaseConnection() {
        if (adopted) {
            handle->EnsureCleanup();
        } else if (connection) {
            connection->Cleanup();
        }
    }
};

void KovraServer::Publish(const std::string& streamToken,
                          const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStreamToPublish,
                          const PublishCallback& callback, const std::vector<std::string>& tags) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const std::string token = boost::algorithm::trim_copy(streamToken);
    RunOperation(
        "Publish",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Publish(const std::string &, const "
        "std::shared_ptr<tavrin::kovra::MediaStream> &, const tavrin::kovra::Kovra::PublishCallback &, const "
        "std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [token, mediaStreamToPublish, callback, tags](const std::shared_ptr<KovraServer>& server,
                                                      const std::shared_ptr<Initialization>& initialization,
                                                      const std::shared_ptr<StartState>& start) {
            server->PublishTask(initialization, start, token, mediaStreamToPublish, callback, tags);
        });
}

void KovraServer::PublishTask(const std::shared_ptr<Initialization>& initialization,
                              const std::shared_ptr<StartState>& start, const std::string& streamToken,
                              const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                              const PublishCallback& callback, const std::vector<std::string>& tags) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto registrations = std::make_shared<OperationRegistrations>();
    const PublishCallback wrapped = TimedOperationAnswer<tavrin::kovra::Publisher>(
        initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, self,
        PublishCallback([registrations, callback](const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
                                                  RequestStatus status,
                                                  const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
            registrations->End();
            callback(kovra, status, publisher);
        }));
    if (!initialization->protocol) {
        wrapped(self, RequestStatus::kNotStarted, nullptr);
        return;
    }
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    WhenResolvedAndInitialized(
        weakSelf, initialization,
        [wrapped](const std::shared_ptr<KovraServer>& alive, RequestStatus status) { wrapped(alive, status, nullptr); },
        [weakSelf, initialization, start, streamToken, mediaStream, tags, wrapped, registrations](
            const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
            const auto roundTripTime = RoundTripTime(resolution);
            const auto logger = alive->logger_;
            registrations->Add(alive->CreatePeerConnection(
                initialization, initialization->apiDispatcher,
                [weakSelf, initialization, start, streamToken, mediaStream, tags, wrapped,
                 roundTripTime](const std::shared_ptr<webrtc::IRtcPeerConnection>& connection) {
                    const auto session = weakSelf.lock();
                    if (!session) {
                        return;
                    }
                    auto flow = std::make_shared<PublishFlow>();
                    flow->session = session;
                    flow->initialization = initialization;
                    flow->callback = wrapped;
                    flow->connection = connection;
                    flow->handle = std::make_shared<PublisherWithPeerConnection>(connection);
                    flow->protocol = initialization->protocol;
                    flow->table = start->publishers;
                    flow->mediaStream = mediaStream;
                    flow->sdp = initialization->sdkContext->GetSdpObjectFactory()->GetSdpStringReaderWriter();
                    flow->logger = session->logger_;
                    flow->telemetryRegistry = initialization->services.telemetryEventNotifierRegistry;
                    flow->backendSessionId = initialization->protocol ? initialization->protocol->GetSessionId() : "";

                    const auto own = std::dynamic_pointer_cast<MediaStream>(
                        TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStream>(mediaStream));
                    if (!own) {
                        TAVRIN_LOG(flow->logger, Warn) << "[Publish] Invalid media stream";
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                        flow->ReleaseConnection();
                        return;
                    }
                    if (const auto webrtcStream = own->GetWebrtcMediaStream()) {
                        connection->AddStream(webrtcStream);
                    } else {
                        TAVRIN_DEBUG_ASSERT(false, "[Publish] Unable to obtain WebRTC media stream, streamToken ["
                                                       << KovraSessionSecrets::kMask << "]");
                    }
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    const std::weak_ptr<const KovraServer> weakSession = session;
                    const auto created = [flow, weakSession](const api::protocol::RequestStatus& outcome,
                                                             const std::string& word,
                                                             const api::protocol::CreateStreamData& data) {
                        const auto alive = flow->session.lock();
                        if (!alive) {
                            return;
                        }
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[Publish] Create uploader failed with reason [" << word << "]";
                            flow->Fail(api::common::RequestStatusHelper::FromString(word), "server-error");
                            return;
                        }
                        if (!data.streamId || data.streamId->empty()) {
                            TAVRIN_LOG(flow->logger, Error)
                                << "Response [" << data << "] is supposed to contain a stream ID";
                            flow->Fail(RequestStatus::kFailed, "error");
                            return;
                        }
                        // Only the registry keeps the stream's notifier, until the publisher is stopped.
                        RegisterStreamTelemetry(flow->telemetryRegistry, flow->backendSessionId, *data.streamId)
                            ->DecorateWithResource("upload");
                        flow->connection->UpdateIce(ToWebrtcConfiguration(data.rtcConfiguration));
                        const peer::CommonObjectFactory& common = flow->initialization->Common();
                        const std::weak_ptr<KovraServer> weakServer = alive;
                        const auto publisher = Publisher::CreatePublisher(
                            flow->initialization->dataQualityNotifierBuilderFactory,
                            MakePublisherDispatcher(common, *data.streamId), *data.streamId, flow->mediaStream,
                            MakePublisherStop(weakSession, flow->table, flow->protocol, flow->telemetryRegistry,
                                              flow->logger, true,
                                              [weakServer] {
                                                  if (const auto server = weakServer.lock()) {
                                                      server->UpdateIdleStatus();
                                                  }
                                              }),
                            common.disposableFactory_, flow->logger);
                        flow->handle->Adopt(publisher, IsDetached(data.options));
                        flow->adopted = true;
                        TAVRIN_LOG(flow->logger, Info) << "[Publish] Created uploader stream [" << data << "].";
                        flow->table->Insert(*data.streamId, std::weak_ptr<IActivePublisher>(flow->handle));
                        alive->UpdateIdleStatus();
                    };
                    const auto offered = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const std::string& offer) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[Publish] Create offer SDP failed with reason [" << word << "]";
                            flow->Fail(api::common::RequestStatusHelper::FromString(word), "server-error");
                            return;
                        }
                        TAVRIN_LOG(flow->logger, Debug)
                            << "[Publish] Remote offer SDP [" << KovraSessionSecrets::MaskIcePasswords(offer) << "]";
                        auto description = std::make_shared<webrtc::RtcSessionDescription>();
                        if (!flow->sdp->TryFromString(offer, &description->sdp)) {
                            TAVRIN_LOG(flow->logger, Warn) << "[Publish] Failed to parse offer description.";
                            flow->Fail(RequestStatus::kFailed, "error");
                            return;
                        }
                        description->type = webrtc::RtcSdpType::kOffer;
                        flow->connection->SetRemoteDescription(
                            description,
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& remoteSet) {
                                auto answerOptions = std::make_shared<webrtc::RtcOfferOptions>();
                                answerOptions->offerToReceiveVideo = 0;
                                answerOptions->offerToReceiveAudio = 0;
                                remoteSet->CreateAnswer(
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& answering,
                                           const std::shared_ptr<webrtc::RtcSessionDescription>& answer) {
                                        const auto client = flow->protocol.lock();
                                        if (!client) {
                                            flow->Fail(RequestStatus::kFailed, "no Protocol");
                                            return;
                                        }
                                        std::string text;
                                        if (!answer || !answer->sdp || !flow->sdp->TryToString(*answer->sdp, &text)) {
                                            flow->Fail(RequestStatus::kFailed, "error");
                                            return;
                                        }
                                        client->SetAnswerDescription(
                                            flow->handle->GetStreamId(), text,
                                            [flow, answering](const api::protocol::RequestStatus& acknowledged,
                                                              const std::string& status, const std::string& returned) {
                                                if (acknowledged != api::protocol::RequestStatus::Ok) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[Publish] Failed to set answer description.";
                                                    flow->Fail(api::common::RequestStatusHelper::FromString(status),
                                                               "error");
                                                    return;
                                                }
                                                TAVRIN_LOG(flow->logger, Debug)
                                                    << "[Publish] Set answer description: Answer SDP ["
                                                    << KovraSessionSecrets::MaskIcePasswords(returned) << "]";
                                                auto local = std::make_shared<webrtc::RtcSessionDescription>();
                                                if (!flow->sdp->TryFromString(returned, &local->sdp)) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[Publish] Failed to parse answer description.";
                                                    flow->Fail(RequestStatus::kFailed, "error");
                                                    return;
                                                }
                                                local->type = webrtc::RtcSdpType::kAnswer;
                                                answering->SetLocalDescription(
                                                    local,
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&) {
                                                        TAVRIN_LOG(flow->logger, Info)
                                                            << "[Publish] Set local answer description.";
                                                        const auto alive = flow->session.lock();
                                                        if (!alive) {
                                                            return;
                                                        }
                                                        if (flow->adopted) {
                                                            flow->callback(alive, RequestStatus::kOk, flow->handle);
                                                            return;
                                                        }
                                                        TAVRIN_DEBUG_ASSERT(
                                                            false,
                                                            "[Publish] Operation can not succeed with no publisher");
                                                        flow->callback(alive, RequestStatus::kFailed, nullptr);
                                                        flow->ReleaseConnection();
                                                    },
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                                        TAVRIN_LOG(flow->logger, Warn)
                                                            << "[Publish] Failed to set local answer description with ["
                                                            << Describe(error) << "]";
                                                        flow->Fail(RequestStatus::kFailed, "error");
                                                    });
                                            });
                                    },
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                        TAVRIN_LOG(flow->logger, Warn)
                                            << "[Publish] Failed to create answer with [" << Describe(error) << "]";
                                        flow->Fail(RequestStatus::kFailed, "error");
                                    },
                                    answerOptions);
                            },
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                   const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                TAVRIN_LOG(flow->logger, Warn)
                                    << "[Publish] Failed to set remote description with [" << Describe(error) << "]";
                                flow->Fail(RequestStatus::kFailed, "error");
                            });
                    };
                    initialization->protocol->CreateUploader(streamToken, networkType, roundTripTime, created, offered,
                                                             tags);
                },
                [weakSelf, wrapped, logger](const std::string& error) {
                    TAVRIN_LOG(logger, Warn)
                        << "[Publish] Unable to create peer connection with error [" << error << "]";
                    if (const auto session = weakSelf.lock()) {
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                    }
                }));
        });
}

void KovraServer::Publish(const std::string& streamToken, const std::string& connectUri,
                          const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    RemotePublish(streamToken, connectUri, callback, connectOptions, {});
}

void KovraServer::PublishDetached(const std::string& streamToken, const std::string& connectUri,
                                  const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    RemotePublish(streamToken, connectUri, callback, connectOptions, {"detached"});
}

void KovraServer::RemotePublish(const std::string& streamToken, const std::string& connectUri,
                                const PublishCallback& callback, const std::vector<std::string>& tags,
                                const std::vector<std::string>& options) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const std::string token = boost::algorithm::trim_copy(streamToken);
    const std::string uri = boost::algorithm::trim_copy(connectUri);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "Publish",
        "void tavrin::sdk::api::kovra::KovraServer::PrivateRemotePublish(const std::string &, const "
        "std::string &, const tavrin::kovra::Kovra::PublishCallback &, const std::vector<std::string> &, "
        "const std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [weakSelf, self, token, uri, callback, tags, options](const std::shared_ptr<KovraServer>&,
                                                              const std::shared_ptr<Initialization>& initialization,
                                                              const std::shared_ptr<StartState>& start) {
            const PublishCallback wrapped = TimedOperationAnswer<tavrin::kovra::Publisher>(
                initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, self, callback);
            const auto client = initialization->protocol;
            if (!client) {
                wrapped(self, RequestStatus::kNotStarted, nullptr);
                return;
            }
            WhenResolvedAndInitialized(
                weakSelf, initialization,
                [wrapped](const std::shared_ptr<KovraServer>& alive, RequestStatus status) {
                    wrapped(alive, status, nullptr);
                },
                [weakSelf, initialization, start, token, uri, tags, options, wrapped](
                    const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    const std::weak_ptr<api::protocol::IProtocol> weakProtocol = initialization->protocol;
                    const auto table = start->publishers;
                    const auto logger = alive->logger_;
                    const auto registry = initialization->services.telemetryEventNotifierRegistry;
                    const auto metricObserver = initialization->services.telemetryMetricObserver;
                    initialization->protocol->CreateUploader(
                        token, uri, networkType, RoundTripTime(resolution),
                        [weakSelf, initialization, uri, wrapped, weakProtocol, table, logger, registry, metricObserver](
                            const api::protocol::RequestStatus& outcome, const std::string& word,
                            const api::protocol::CreateStreamData& data) {
                            if (outcome != api::protocol::RequestStatus::Ok) {
                                TAVRIN_LOG(logger, Warn) << "[Publish] Create uploader for URI [" << uri
                                                         << "] failed with reason [" << word << "]";
                                if (const auto session = weakSelf.lock()) {
                                    wrapped(session, api::common::RequestStatusHelper::FromString(word), nullptr);
                                }
                                return;
                            }
                            const auto session = weakSelf.lock();
                            if (!session) {
                                return;
                            }
                            if (!data.streamId || data.streamId->empty()) {
                                TAVRIN_LOG(logger, Error)
                                    << "Response [" << data << "] is supposed to contain a stream ID";
                                wrapped(session, RequestStatus::kFailed, nullptr);
                                return;
                            }
                            const peer::CommonObjectFactory& common = initialization->Common();
                            const auto client = weakProtocol.lock();
                            const std::string sessionId = client ? client->GetSessionId() : "";
                            const auto media = std::make_shared<RemoteUriMediaStream>(
                                data.streamUris, logger, initialization->nullRendererFactory,
                                RegisterStreamTelemetry(registry, sessionId, *data.streamId)
                                    ->DecorateWithResource("upload"),
                                StreamMetricObserver(metricObserver, *data.streamId), nullptr,
                                initialization->sdkContext->GetObservablePropertyFactory());
                            const std::weak_ptr<const KovraServer> weakSession = session;
                            const std::weak_ptr<KovraServer> weakServer = session;
                            const auto publisher = Publisher::CreatePublisher(
                                initialization->dataQualityNotifierBuilderFactory,
                                MakePublisherDispatcher(common, *data.streamId), *data.streamId, media,
                                MakePublisherStop(weakSession, table, weakProtocol, registry, logger, false,
                                                  [weakServer] {
                                                      if (const auto server = weakServer.lock()) {
                                                          server->UpdateIdleStatus();
                                                      }
                                                  }),
                                common.disposableFactory_, logger);
                            TAVRIN_LOG(logger, Info) << "[Publish] Created URI uploader [" << data << "].";
                            const auto handle = std::make_shared<RemoteUriPublisher>(common.futureFactory_, publisher,
                                                                                     IsDetached(data.options));
                            table->Insert(*data.streamId, std::weak_ptr<IActivePublisher>(handle));
                            session->UpdateIdleStatus();
                            wrapped(session, RequestStatus::kOk, handle);
                        },
                        tags, options);
                });
        });
}

namespace {

// The callback of an administrative request, answered once: the first answer wins.
template <typename Callback>
auto AnswerAdminRequestOnce(const std::shared_ptr<tavrin::kovra::Kovra>& self, const Callback& callback) {
    const auto once = std::make_shared<std::once_flag>();
    return [once, callback, self](RequestStatus status, const auto&... values) {
        std::call_once(*once, [&] { callback(self, status, values...); });
    };
}

// The protocol client's reply to an administrative request, answered with its value on success and otherwise
// with the status its word names and what failed(word) gives; nothing once the session is gone.
template <typename Value, typename Answer, typename Failed>
std::function<void(const api::protocol::RequestStatus&, const std::string&, const Value&)> AdminRequestReply(
    const std::weak_ptr<KovraServer>& weakSelf, const Answer& answer, const Failed& failed) {
    return [weakSelf, answer, failed](const api::protocol::RequestStatus& outcome, const std::string& word,
                                      const Value& value) {
        if (!weakSelf.lock()) {
            return;
        }
        if (outcome == api::protocol::RequestStatus::Ok) {
            answer(RequestStatus::kOk, value);
        } else {
            answer(api::common::RequestStatusHelper::FromString(word), failed(word));
        }
    };
}

std::string AdminRequestFailureWord(const std::string& word) {
    return word;
}

std::vector<std::string> AdminRequestNoStreams(const std::string&) {
    return {};
}

}  // namespace

bool KovraServer::HasProtocol(const std::shared_ptr<Initialization>& initialization) const {
    if (!initialization->protocol) {
        TAVRIN_LOG(logger_, Error) << "Protocol instance is not set";
        return false;
    }
    return true;
}

void KovraServer::IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                           const IssueAuthenticationTokenCallback& callback,
                                           const std::vector<std::string>& capabilities) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "IssueAuthenticationToken",
        "virtual void tavrin::sdk::api::kovra::KovraServer::IssueAuthenticationToken(const std::string &, const "
        "std::string &, const tavrin::kovra::KovraAdmin::IssueAuthenticationTokenCallback &, const "
        "std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::string()); },
        [weakSelf, applicationId, secret, capabilities, answer](const std::shared_ptr<KovraServer>& server,
                                                                const std::shared_ptr<Initialization>& initialization,
                                                                const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::string());
                return;
            }
            initialization->protocol->IssueAuthenticationToken(
                applicationId, secret, capabilities,
                AdminRequestReply<std::string>(weakSelf, answer, AdminRequestFailureWord));
        });
}

void KovraServer::IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                   const std::string& sessionId, const IssueStreamTokenCallback& callback,
                                   const std::string& originStreamId, const std::vector<std::string>& capabilities) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "IssueStreamToken",
        "virtual void tavrin::sdk::api::kovra::KovraServer::IssueStreamToken(const std::string &, const "
        "std::string &, const std::string &, const tavrin::kovra::KovraAdmin::IssueStreamTokenCallback &, const "
        "std::string &, const std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::string()); },
        [weakSelf, applicationId, secret, sessionId, originStreamId, capabilities, answer](
            const std::shared_ptr<KovraServer>& server, const std::shared_ptr<Initialization>& initialization,
            const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::string());
                return;
            }
            const auto reply = AdminRequestReply<std::string>(weakSelf, answer, AdminRequestFailureWord);
            if (originStreamId.empty()) {
                initialization->protocol->IssueStreamToken(applicationId, secret, sessionId, capabilities, reply);
            } else {
                initialization->protocol->IssueStreamToken(applicationId, secret, sessionId, originStreamId,
                                                           capabilities, reply);
            }
        });
}

void KovraServer::ListStreams(const std::string& applicationId, const std::string& secret,
                              const ListStreamsCallback& callback, const std::vector<std::string>& options,
                              const std::string& start, uint32_t length) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "ListStreams",
        "virtual void tavrin::sdk::api::kovra::KovraServer::ListStreams(const std::string &, const std::string "
        "&, const tavrin::kovra::KovraAdmin::ListStreamsCallback &, const std::vector<std::string> &, const "
        "std::string &, uint32_t)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [answer](RequestStatus status) { answer(status, std::vector<std::string>()); },
        [weakSelf, applicationId, secret, options, start, length, answer](
            const std::shared_ptr<KovraServer>& server, const std::shared_ptr<Initialization>& initialization,
            const std::shared_ptr<StartState>&) {
            if (!server->HasProtocol(initialization)) {
                answer(RequestStatus::kFailed, std::vector<std::string>());
                return;
            }
            initialization->protocol->ListStreams(
                applicationId, secret, length, options,
                AdminRequestReply<std::vector<std::string>>(weakSelf, answer, AdminRequestNoStreams), start);
        });
}

void KovraServer::Ping(const PingCallback& callback, const std::string& service, uint64_t cookie) {
    const auto answer = AnswerAdminRequestOnce(shared_from_this(), callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "Ping",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Ping(const "
        "tavrin::kovra::KovraAdmin::PingCallback &, const std::string &, uint64_t)",
        static_cast<bool>(callback), OperationNeeds::kInitialized,
        [answer, service, cookie](RequestStatus status) {
            // A refused dispatch answers with the request's service and cookie, the other failures without.
            if (status == RequestStatus::kCapacity) {
                answer(status, service, cookie, std::chrono::milliseconds(0));
            } else {
                answer(status, std::string(), uint64_t{0}, std::chrono::milliseconds(0));
            }
        },
        [weakSelf, service, cookie, answer](const std::shared_ptr<KovraServer>&,
                                            const std::shared_ptr<Initialization>& initialization,
                                            const std::shared_ptr<StartState>&) {
            if (!initialization->protocol) {
                answer(RequestStatus::kNotStarted, service, cookie, std::chrono::milliseconds(0));
                return;
            }
            const auto clock = initialization->Common().timeProvider_;
            const auto sent = clock->GetSteadyClockTimePoint();
            initialization->protocol->Ping(
                service, cookie,
                [weakSelf, answer, clock, sent, service, cookie](const api::protocol::RequestStatus& outcome,
                                                                 const std::string& word, const std::string&) {
                    if (!weakSelf.lock()) {
                        return;
                    }
                    const auto roundTrip =
                        std::chrono::duration_cast<std::chrono::milliseconds>(clock->GetSteadyClockTimePoint() - sent);
                    answer(outcome == api::protocol::RequestStatus::Ok
                               ? RequestStatus::kOk
                               : api::common::RequestStatusHelper::FromString(word),
                           service, cookie, roundTrip);
                });
        });
}

void KovraServer::GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback) {
    const std::shared_ptr<tavrin::kovra::Kovra> kovra = shared_from_this();
    RunOperation(
        "GetUserMedia",
        "virtual void tavrin::sdk::api::kovra::KovraServer::GetUserMedia(const tavrin::kovra::UserMediaOptions "
        "&, const tavrin::kovra::Kovra::UserMediaCallback &)",
        static_cast<bool>(callback), OperationNeeds::kInitialized,
        [kovra, callback](RequestStatus status) { callback(kovra, status, nullptr); },
        [kovra, options, callback](const std::shared_ptr<KovraServer>& self,
                                   const std::shared_ptr<Initialization>& initialization,
                                   const std::shared_ptr<StartState>&) {
            const UserMediaCallback wrapped = TimedOperationAnswer<tavrin::kovra::UserMediaStream>(
                initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, kovra, callback);
            if (!initialization->userMedia || !initialization->protocol) {
                TAVRIN_LOG(self->logger_, Warn) << "Local user media is not available";
                wrapped(kovra, RequestStatus::kFailed, nullptr);
                return;
            }
            std::shared_ptr<UserMediaStream> stream;
            RequestStatus status = RequestStatus::kFailed;
            try {
                status = initialization->userMedia->TryGetDefaultUserMedia(options, initialization->protocol->GetInfo(),
                                                                           &stream, self->kovraUri_);
            } catch (const std::exception& exception) {
                // A source that refuses to be built answers now, not when the time-out fires.
                TAVRIN_LOG(self->logger_, Warn) << "Unable to get user media [" << exception.what() << "]";
                stream.reset();
            }
            if (status != RequestStatus::kOk || !stream) {
                wrapped(kovra, status == RequestStatus::kOk ? RequestStatus::kFailed : status, nullptr);
                return;
            }
            self->userMediaStreams_.PushFront(std::weak_ptr<tavrin::kovra::UserMediaStream>(stream));
            wrapped(kovra, RequestStatus::kOk, stream);
        });
}

void KovraServer::EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback,
                                         const tavrin::kovra::MediaType& mediaType) {
    TAVRIN_CHECK(static_cast<bool>(callback), "Must provide a callback for EnumerateSourceDevices");
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto initialization = InitializedState();
    if (!initialization) {
        callback(self, {});
        return;
    }
    using Devices = std::vector<tavrin::kovra::SourceDeviceInfo>;
    if (!TryDispatch(
            initialization->apiDispatcher,
            [self, initialization, callback, mediaType, logger = logger_] {
                const auto answer = WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&, const Devices&>(
                    initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory,
                    OperationTimeout(), callback,
                    [self, mediaType, logger](const EnumerateSourceDevicesCallback& late) {
                        TAVRIN_LOG(logger, Info)
                            << "Timed out while trying to enumerate source devices for media type [" << mediaType
                            << "]";
                        late(self, {});
                    });
                Devices devices;
                try {
                    const auto enumerator =
                        initialization->sdkContext->GetMediaObjectFactory()->sourceDeviceEnumerator_;
                    for (const auto& device : enumerator->EnumerateSourceDevices(
                             MediaTypeConverter::ConvertKovraMediaTypeToInternal(mediaType))) {
                        tavrin::kovra::SourceDeviceInfo info;
                        info.id = device->GetId();
                        info.name = device->GetName();
                        info.mediaType = MediaTypeConverter::ConvertInternalMediaTypeToKovra(device->GetMediaType());
                        info.deviceType =
                            SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(device->GetDeviceType());
                        info.facingMode =
                            FacingModeConverter::ConvertInternalFacingModeToKovra(device->GetFacingMode());
                        devices.push_back(std::move(info));
                    }
                } catch (const std::exception& failure) {
                    TAVRIN_LOG(logger, Error) << "Unable to enumerate source devices [" << failure.what() << "]";
                    devices.clear();
                }
                answer(self, devices);
            },
            "virtual void tavrin::sdk::api::kovra::KovraServer::EnumerateSourceDevices(const "
            "tavrin::kovra::Kovra::EnumerateSourceDevicesCallback &, const tavrin::kovra::MediaType &)")) {
        callback(self, {});
    }
}

void KovraServer::CollectLogMessages(const LogMessageCollectionCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "Must provide a callback for CollectLogMessages");
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto initialization = InitializedState();
    if (!initialization) {
        callback(self, RequestStatus::kNotInitialized, "");
        return;
    }
    if (!TryDispatch(
            initialization->apiDispatcher,
            [self, initialization, callback, logger = logger_] {
                const auto& sink = initialization->services.memoryLogSink;
                std::ostringstream text;
                TAVRIN_LOG(logger, Info) << "Collecting logs now. ["
                                         << (sink ? sink->GetStoredLogEntriesUnique().size() : 0)
                                         << "] logs are currently cached in memory";
                if (sink) {
                    sink->Replay(text, false, 0);
                }
                WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus, const std::string&>(
                    initialization->callbackDispatcher->GetDispatcher(), callback)(self, RequestStatus::kOk,
                                                                                   text.str());
            },
            "virtual void tavrin::sdk::api::kovra::KovraServer::CollectLogMessages(const "
            "tavrin::kovra::Kovra::LogMessageCollectionCallback &)")) {
        callback(self, RequestStatus::kCapacity, "");
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
