#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraServerState.h"
#include "Api/Kovra/OperationCallbacks.h"

#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/DefaultAudioMutedRendererFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/ISdkContextProvider.h"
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

// The renderers' share of the context: its media object factory's devices and payload-pipeline observers,
// its render pipelines, and observers that delegate to nothing in front of them.
std::shared_ptr<const RendererServices> MakeRendererServices(const std::shared_ptr<ISdkContext>& context) {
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
                   const boost::optional<tavrin::kovra::RendererOptions>& options, const std::shared_ptr<ISdkContext>&,
                   const std::shared_ptr<logging::Logger>& logger) -> std::shared_ptr<tavrin::kovra::Renderer> {
            return Renderer::CreateRenderer(timeShiftManager, renderDeviceUtilities, dataQualityNotifierBuilderFactory,
                                            observerManagers, dispatcher, mediaStream, webrtcMediaStream, telemetry,
                                            metrics, latencyMonitor, options, services, logger);
        };
}

}  // namespace

KovraServer::KovraServer(system::Uri kovraUri, std::shared_ptr<ISdkContextProvider> sdkContextProvider,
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
    ISdkContext::Options contextOptions;
    contextOptions.enableProcessTerminationSignalHandling = options.EnableProcessTerminationSignalHandling;
    contextOptions.configureLogging = options.ConfigureLogging;
    built.sdkContext = sdkContextProvider_->GetOrCreateSdkContext(contextOptions, nullptr);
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
        // The release stops the callback dispatcher: a shutdown called from one of its callbacks must not
        // wait for it, or the two wait for each other until both time out.
        const bool onCallbackThread = initialization->callbackDispatcher &&
                                      initialization->callbackDispatcher->GetDispatcher()->RunningInThisThread();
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
        if (done && !onCallbackThread &&
            done->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kShutdownTimeout)) !=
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
    const std::shared_ptr<ISdkContext> context = built.sdkContext;
    const bool countStop = std::exchange(built.contextStarted, false);
    struct CountStop {
        const std::shared_ptr<ISdkContext>& context;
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

namespace {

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
    AuthenticationCallback guarded = OperationCallbacks::WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&,
                                                                         RequestStatus, const std::string&>(
        dispatcher, initialization->timerFactory, OperationCallbacks::OperationTimeout(), authenticationCallback,
        [self](const AuthenticationCallback& wrapped) { wrapped(self, RequestStatus::kTimeout, ""); });
    const OnlineCallback online =
        onlineCallback ? OperationCallbacks::WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&>(
                             dispatcher, onlineCallback)
                       : OnlineCallback();
    const OfflineCallback offline =
        offlineCallback ? OperationCallbacks::WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&>(
                              dispatcher, offlineCallback)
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
            // A connection attempt that meets the session's shutdown ends without a socket.
            if (self->isStopping_.load()) {
                return nullptr;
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
                OperationCallbacks::WrapOnDispatcher<const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus,
                                                     const std::string&>(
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
