/*
 * Plays one media stream: it picks a real-time or a streaming pipeline from the stream's tracks,
 * builds the render devices and relays status, frames and sizes to the application. Starts and
 * stops run on the calling thread and are kept apart by atomic flags with a mutex and condition. A
 * second mutex guards the pipelines and the surface callback, and a third the cached video size.
 * The other application callbacks are set and called on the dispatcher. Handlers given to other
 * objects hold the renderer weakly, while queued steps hold it strongly until they have run.
 */
#include "Api/Kovra/Renderer.h"

#include "Api/Kovra/DataQualityNotifierBuilder.h"
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/IDataQualityNotifier.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/NullTimeShift.h"
#include "Api/Kovra/PayloadPipelineObserverManager.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Kovra/AspectRatioModeConverter.h"
#include "Sdk/Api/Kovra/AudioEchoCancelationModeConverter.h"
#include "Sdk/Api/Kovra/HardwareAcceleratedDecodingModeConverter.h"
#include "Sdk/Api/Kovra/VideoRenderDeviceTypeConverter.h"
#include "Sdk/Media/NativeFrameHolder.h"

#include "Media/Audio/IAudioRenderDeviceBuilder.h"
#include "Media/Audio/IAudioRenderDeviceControl.h"
#include "Media/IMediaStreamRenderPipelineFactory.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/IPlayerRenderDeviceBuilder.h"
#include "Media/IRenderDevice.h"
#include "Media/IRenderDeviceBuilder.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaStreamRenderPipelines.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Media/Video/IVideoRenderDeviceBuilder.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Switcher.h"
#include "Pipeline/Threading/AlwaysAllowingBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <boost/uuid/uuid_io.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

using tavrin::kovra::RendererStartStatus;
using Milliseconds = std::chrono::milliseconds;

// The notifier's event and metric kind, numbered as the telemetry back end counts them.
const auto kRendererStartedEvent = static_cast<tavrin::protocol::telemetry::TelemetryEventType>(0);
const auto kRealTimeMetricKind = static_cast<tavrin::protocol::telemetry::TelemetryMetricKind>(1);

// At 48000 samples and 25 frames a second, one audio frame holds 1920 samples per channel, which
// is 40 ms of sound. Changing one of the two constants changes the frame length.
constexpr uint32_t kAudioSampleRateInHz = 48000;
constexpr uint32_t kAudioFramesPerSecond = 25;
// The three values are matched to statuses in BuildDataQualityNotifier: full quality is configured
// with 100 ms, the two reduced states with 3 s each.
constexpr auto kRendererAllHysteresis = std::chrono::milliseconds(100);
constexpr auto kRendererAudioOnlyHysteresis = std::chrono::milliseconds(3000);
constexpr auto kRendererNoDataHysteresis = std::chrono::milliseconds(3000);

// There is no default label, so a compiler can warn when a status is added without a name. A value
// outside the enumeration falls through to the empty string.
const char* StatusName(tavrin::kovra::DataQualityStatus status) {
    switch (status) {
        case tavrin::kovra::DataQualityStatus::NoData:
            return "NoData";
        case tavrin::kovra::DataQualityStatus::AudioOnly:
            return "AudioOnly";
        case tavrin::kovra::DataQualityStatus::All:
            return "All";
    }
    return "";
}

}  // namespace

std::shared_ptr<Renderer> Renderer::CreateRenderer(
    const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager,
    const std::shared_ptr<const media::RenderDeviceUtilities>& renderDeviceUtilities,
    const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&
        payloadPipelineObserverManagerBuilderFactory,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const MediaStream>& mediaStream,
    const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
    const boost::optional<tavrin::kovra::RendererOptions>& options,
    const std::shared_ptr<const RendererServices>& services, const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<Renderer> renderer(
        new Renderer(timeShiftManager, renderDeviceUtilities, dataQualityNotifierBuilderFactory,
                     payloadPipelineObserverManagerBuilderFactory, dispatcher, mediaStream, webrtcMediaStream,
                     telemetryEventNotifier, telemetryMetricObserver, latencyMonitor, options, services, logger));
    // A separate step because it calls shared_from_this, which works only once a shared pointer
    // owns the object. In the constructor the same call would throw.
    renderer->Initialize();
    return renderer;
}

Renderer::Renderer(
    const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager,
    const std::shared_ptr<const media::RenderDeviceUtilities>& renderDeviceUtilities,
    const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&
        payloadPipelineObserverManagerBuilderFactory,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const MediaStream>& mediaStream,
    const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
    const boost::optional<tavrin::kovra::RendererOptions>& options,
    const std::shared_ptr<const RendererServices>& services, const std::shared_ptr<logging::Logger>& logger)
    : timeShiftManager_(timeShiftManager),
      renderDeviceUtilities_(renderDeviceUtilities),
      services_(services),
      dataQualityNotifierBuilderFactory_(dataQualityNotifierBuilderFactory),
      payloadPipelineObserverManagerBuilderFactory_(payloadPipelineObserverManagerBuilderFactory),
      dispatcher_(dispatcher),
      mediaStream_(mediaStream),
      webrtcMediaStream_(webrtcMediaStream),
      audioTelemetryEventNotifier_(telemetryEventNotifier->DecorateWithKind(kRealTimeMetricKind)),
      videoTelemetryEventNotifier_(telemetryEventNotifier->DecorateWithKind(kRealTimeMetricKind)),
      telemetryMetricObserver_(telemetryMetricObserver),
      options_(options),
      logger_(logger),
      latencyMonitor_(latencyMonitor) {
    // One observer is made per track, in track order, so that index i in the observer lists
    // belongs to track i. The pairing loops further down rely on this.
    const size_t videoTrackCount = webrtcMediaStream_->GetVideoTracks().size();
    for (size_t track = 0; track < videoTrackCount; ++track) {
        videoPayloadPipelineObservers_.push_back(services_->createPayloadPipelineObserver());
    }
    const size_t audioTrackCount = webrtcMediaStream_->GetAudioTracks().size();
    for (size_t track = 0; track < audioTrackCount; ++track) {
        audioPayloadPipelineObservers_.push_back(services_->createPayloadPipelineObserver());
    }
    // Both lists are kept because they go different ways: the real-time pipeline factory takes the
    // plain observers, while the observer manager and the time shifts take the delegating ones.
    for (const auto& observer : videoPayloadPipelineObservers_) {
        videoDelegatingObservers_.push_back(services_->createDelegatingPayloadPipelineObserver(observer));
    }
    for (const auto& observer : audioPayloadPipelineObservers_) {
        audioDelegatingObservers_.push_back(services_->createDelegatingPayloadPipelineObserver(observer));
    }

    // The tracks are read again: a track added meanwhile would have no observer.
    const auto videoTracks = webrtcMediaStream_->GetVideoTracks();
    const auto audioTracks = webrtcMediaStream_->GetAudioTracks();
    // Guards the indexing below. If two video tracks were counted and a third has appeared since,
    // the loop would read past the end of the two observers; the check stops construction first.
    TAVRIN_CHECK(videoDelegatingObservers_.size() == videoTracks.size(),
                 "Number of video payload pipeline observers [" << videoDelegatingObservers_.size()
                                                                << "] has to match number of video tracks ["
                                                                << videoTracks.size() << "]");
    TAVRIN_CHECK(audioDelegatingObservers_.size() == audioTracks.size(),
                 "Number of audio payload pipeline observers [" << audioDelegatingObservers_.size()
                                                                << "] has to match number of audio tracks ["
                                                                << audioTracks.size() << "]");
    auto builder = payloadPipelineObserverManagerBuilderFactory_->CreateBuilder();
    for (size_t index = 0; index < videoTracks.size(); ++index) {
        builder.AddTrackAndObserver(videoTracks[index], videoDelegatingObservers_[index]);
    }
    for (size_t index = 0; index < audioTracks.size(); ++index) {
        builder.AddTrackAndObserver(audioTracks[index], audioDelegatingObservers_[index]);
    }
    payloadPipelineObserverManager_ = builder.Build();

    playoutDelaySubject_ = services_->observableFactory->CreateBehaviorSubject<Milliseconds, std::exception>();
    // The property may outlive the renderer, since the application receives a shared pointer to
    // it. The function therefore captures the logger, the subject and the factory by value and not
    // the renderer.
    observablePlayoutDelay_ = std::make_shared<api::common::ColdObservableProperty<Milliseconds>>(
        [logger = logger_, subject = playoutDelaySubject_, disposableFactory = services_->disposableFactory]()
            -> std::shared_ptr<api::common::ColdObservableProperty<Milliseconds>::InternalObservable> {
            // Delays pass through unchanged. The mapping exists for the error side, where the
            // subject's exception type has to become the request status that the public property
            // reports.
            const auto identity = [](const Milliseconds& delay) { return delay; };
            const auto toStatus = [logger](const std::exception& exception) {
                TAVRIN_LOG(logger, Warn) << "Playout delay relay subject failed with exception [" << exception.what()
                                         << "]";
                return tavrin::common::RequestStatus::kFailed;
            };
            using Mapped = observable::MappedObservable<decltype(identity), decltype(toStatus), Milliseconds,
                                                        Milliseconds, std::exception, tavrin::common::RequestStatus>;
            return std::make_shared<Mapped>(identity, toStatus, subject, disposableFactory, subject->GetUtilities());
        });
    playoutDelayOverrideStrategy_ = std::make_shared<api::kovra::LastInWinsOverrideStrategy<Milliseconds>>(
        services_->disposableFactory,
        services_->observableFactory->CreateBehaviorSubject<boost::optional<Milliseconds>, std::exception>());
    audioMutedSubject_ = services_->observableFactory->CreateBehaviorSubject<bool, std::exception>();
    disposables_ = std::make_unique<disposable::DisposableList>();
    // Kept as the last step of the constructor. If something above throws, the destructor does not
    // run, so a start made earlier would have no matching stop call.
    if (services_->sdkContext) {
        services_->sdkContext->StartIfStopped();
    }
}

// Takes things down in dependency order: time shifts, callbacks, subscriptions, pipelines, then
// the devices that the pipelines were built on. No lock is taken, as no other owner is left by the
// time this runs.
Renderer::~Renderer() {
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this) << "]: destroying";
    if (timeShiftManager_) {
        (*timeShiftManager_)->StopAll();
    }
    // Releases the application's functions, and whatever they capture, before the teardown of the
    // media objects begins.
    renderSurfaceReadyCallback_ = nullptr;
    dataQualityChangedCallback_ = nullptr;
    lastVideoFrameRenderedReceivedCallback_ = nullptr;
    videoDisplayDimensionsChangedCallback_ = nullptr;
    // Subscriptions go before the objects they were registered with, so that the pipelines and
    // devices are not taken down with the renderer's handlers still attached.
    disposables_->Dispose();
    renderPipelines_.reset();
    videoRenderDevice_ = boost::none;
    audioRenderDevice_ = boost::none;
    dataQualityNotifier_.reset();
    // The counterpart of the call at the end of the constructor; both test the same pointer, so a
    // renderer without a context makes neither call.
    if (services_->sdkContext) {
        services_->sdkContext->StopIfNoMoreStartsOutstanding();
    }
}

void Renderer::Initialize() {
    // The weak pointer keeps the subscription from holding the renderer: the renderer owns the
    // subscription through its disposables, and a strong capture could close a cycle.
    const std::weak_ptr<Renderer> weakSelf = shared_from_this();
    disposables_->AddDisposable(latencyMonitor_->GetLatency()->Subscribe(
        observable::Subscriber<Milliseconds, std::exception>([weakSelf](const Milliseconds& latency) {
            if (const auto self = weakSelf.lock()) {
                // Latency arrives on the monitor's thread while GetStats may run on another, so
                // the value goes through an atomic instead of a lock.
                self->latestLatency_.store(latency, std::memory_order_release);
            }
        })));
}

// Starting and stopping.

RendererStartStatus Renderer::Start() {
    return Start(nullptr);
}

RendererStartStatus Renderer::Start(const void* renderSurface) {
    // Sent before the request is tested, so a start that ends in a conflict is notified as well. A
    // suspended start notifies only after it has obtained the request.
    NotifyRendererStarted();
    return RunStart(false, renderSurface);
}

RendererStartStatus Renderer::StartSuspended() {
    return StartSuspended(nullptr);
}

RendererStartStatus Renderer::StartSuspended(const void* renderSurface) {
    // Tested before the request flag is touched: a renderer that cannot seek fails here and leaves
    // the start and stop state as it was.
    if (!timeShiftManager_) {
        TAVRIN_LOG(logger_, Debug) << "Attempting to start suspended [" << static_cast<const system::IPrintable&>(*this)
                                   << "] but renderer is not seekable";
        return RendererStartStatus::Failed;
    }
    return RunStart(true, renderSurface);
}

RendererStartStatus Renderer::RunStart(bool suspended, const void* renderSurface) {
    // The exchange picks one winner among simultaneous starts. The loser waits until the other
    // start has settled and still returns a conflict; it does not try again, even if a stop has
    // freed the request meanwhile.
    if (isStartRequested_.exchange(true)) {
        WaitForRunningStartOrStop();
        if (suspended) {
            TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this) << "] setup failed ["
                                      << RendererStartStatus::Conflict << "]";
        } else {
            TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this) << "] setup failed ["
                                      << static_cast<int32_t>(RendererStartStatus::Conflict) << "]";
        }
        return RendererStartStatus::Conflict;
    }
    // From here on this thread holds the request and has to finish through CompleteStart or
    // RestoreFlagsAfterFailedStart. Without one of them, waiting callers would sleep on.
    isStarting_.store(true, std::memory_order_release);
    RendererStartStatus status = RendererStartStatus::Failed;
    try {
        status = suspended ? StartSuspendedOnCallingThread(renderSurface) : StartOnCallingThread(renderSurface);
    } catch (...) {
        // Only an exception gives the request back. The exception then travels on to the
        // application.
        RestoreFlagsAfterFailedStart();
        throw;
    }
    // Runs for every returned status, not only for success. A start that returned BadRequest, for
    // example, still counts as started, and a further start answers with a conflict until Stop has
    // cleared the flags.
    CompleteStart();
    if (status != RendererStartStatus::Ok) {
        if (suspended) {
            TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this) << "] setup failed ["
                                      << status << "]";
        } else {
            TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this) << "] setup failed ["
                                      << static_cast<int32_t>(status) << "]";
        }
    }
    return status;
}

void Renderer::WaitForRunningStartOrStop() {
    // Woken by the completion of the running start, or by a stop or failed start that gives the request back.
    std::unique_lock<std::mutex> lock(startStopMutex_);
    // The predicate is tested before sleeping, so a renderer that has already started does not
    // make the caller wait. The flags that end the wait are written under the same mutex, so a
    // wake-up cannot slip in between test and sleep.
    startStopCondition_.wait(lock, [this] {
        return isStarted_.load(std::memory_order_acquire) || !isStartRequested_.load(std::memory_order_acquire);
    });
}

void Renderer::CompleteStart() {
    // The flags are atomic, yet the mutex is needed for the condition: a change made without it
    // could fall between a waiter's test and its sleep, and the notification would be lost.
    std::lock_guard<std::mutex> lock(startStopMutex_);
    isStarted_.store(true, std::memory_order_release);
    isStarting_.store(false, std::memory_order_release);
    isStopping_.store(false, std::memory_order_release);
    // Makes Stop effective again. A completed stop leaves this flag set, and a later Stop would
    // return at once if it were not cleared here.
    isStopped_.store(false, std::memory_order_release);
    startStopCondition_.notify_all();
}

void Renderer::RestoreFlagsAfterFailedStart() {
    std::lock_guard<std::mutex> lock(startStopMutex_);
    isStarting_.store(false, std::memory_order_release);
    // Satisfies the second half of the waiters' predicate. The started flag stays as it was, so
    // another start can obtain the request.
    isStartRequested_.store(false, std::memory_order_release);
    startStopCondition_.notify_all();
}

void Renderer::NotifyRendererStarted() const {
    // Each notification is sent as it is released.
    audioTelemetryEventNotifier_->Notify(kRendererStartedEvent);
    videoTelemetryEventNotifier_->Notify(kRendererStartedEvent);
}

RendererStartStatus Renderer::StartOnCallingThread(const void* renderSurface) {
    TAVRIN_LOG(logger_, Debug) << "Attempting to start [" << static_cast<const system::IPrintable&>(*this)
                               << "]. Native video surface provided: [" << renderSurface << "]";
    // Chooses the kind of pipeline. One audio or video track with a usable session description is
    // enough for real time. A stream whose tracks have none, or that has only tracks of other
    // kinds, is played as streaming.
    const auto videoTracks = webrtcMediaStream_->GetVideoTracks();
    const auto audioTracks = webrtcMediaStream_->GetAudioTracks();
    if (videoTracks.empty() && audioTracks.empty()) {
        // Separates a stream that has tracks of another kind, which goes on to streaming, from one
        // with no tracks at all, which cannot be played.
        if (webrtcMediaStream_->GetTracks().empty()) {
            TAVRIN_LOG(logger_, Warn) << "Don't know how to render stream with no tracks";
            return RendererStartStatus::Failed;
        }
        return StartStreaming(renderSurface);
    }
    // Iterates over pointers to the two lists, so neither is copied. The first renderable track
    // decides for the whole stream, whatever the remaining tracks look like.
    for (const auto* tracks : {&videoTracks, &audioTracks}) {
        for (const auto& track : *tracks) {
            if (IsWebrtcTrackRenderable(track)) {
                return StartRealTime(renderSurface);
            }
        }
    }
    return StartStreaming(renderSurface);
}

RendererStartStatus Renderer::StartRealTime(const void* renderSurface) {
    const auto videoTracks = webrtcMediaStream_->GetVideoTracks();
    const auto audioTracks = webrtcMediaStream_->GetAudioTracks();
    // Devices left by an earlier start are released first. A stream that now lacks one kind of
    // media must not pass an old device to the pipeline factory.
    audioRenderDevice_ = boost::none;
    videoRenderDevice_ = boost::none;
    if (!audioTracks.empty()) {
        RenderDevicePointer device;
        // One device is built per kind of media, however many tracks there are. It is filled in
        // through the pointer argument and stored afterwards.
        SetupAudioRenderer(audioTracks.front(), &device);
        audioRenderDevice_ = device;
    }
    if (!videoTracks.empty()) {
        VideoRenderDevicePointer device;
        const RendererStartStatus status = SetupVideoRenderer(videoTracks.front(), renderSurface, &device);
        // Returns before anything is registered or any pipeline is made. Audio is set up first, so
        // its device member is already filled on this path and stays so until a stop or another
        // start.
        if (status != RendererStartStatus::Ok) {
            TAVRIN_LOG(logger_, Warn) << "Failed to setup video renderer [" << static_cast<int32_t>(status) << "]";
            return status;
        }
        videoRenderDevice_ = device;
    }
    // Has to come before the pipelines are created: it replaces both device members with versions
    // that have filters in front, and the factory must receive those.
    PrepareRenderersForTimeShiftingIfNecessary();

    // Quality is judged over all audio and video tracks, audio first, although only one device per
    // kind is used.
    std::vector<TrackPointer> tracks = audioTracks;
    tracks.insert(tracks.end(), videoTracks.begin(), videoTracks.end());
    BuildDataQualityNotifier(tracks);
    ListenToFirstVideoObserver();

    // Only one kind of media reports to the renderer's latency monitor. With audio and video,
    // audio gets the null monitor and video the real one; with audio alone, audio gets the real
    // one. Otherwise both would write to the same lag value.
    const auto nullLatencyMonitor = services_->latencyMonitorFactory->CreateNullLatencyMonitor();
    const auto audioLatencyMonitor = videoTracks.empty() ? latencyMonitor_ : nullLatencyMonitor;
    // Decoding is skipped only if both devices are null devices. With one null device and one real
    // device the pipelines stay in the normal mode.
    const bool bothNullDevices = options_ && options_->useNullAudioDevice && options_->useNullVideoDevice;
    const auto decodeMode = bothNullDevices ? media::RenderPipelineDecodeMode::kNoDefragmentizationNoDecode
                                            : media::RenderPipelineDecodeMode::kNormal;
    // Without options there is nothing to convert, so the enumerator with value 0 is used.
    const auto decodingMode =
        options_ ? HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal(
                       options_->hardwareAcceleratedDecodingMode)
                 : static_cast<media::HardwareAcceleratedDecodingMode>(0);
    // Filled in by the factory through a pointer and still null when it sets nothing, which is why
    // it is tested before the subscription.
    std::shared_ptr<media::IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effectivePlayoutDelay;
    auto renderPipelines = services_->renderPipelineFactory->CreateForWebrtcMediaStream(
        webrtcMediaStream_, audioRenderDevice_, videoRenderDevice_, audioPayloadPipelineObservers_,
        videoPayloadPipelineObservers_, audioLatencyMonitor, latencyMonitor_,
        boost::make_optional(audioTelemetryEventNotifier_), boost::make_optional(videoTelemetryEventNotifier_),
        telemetryMetricObserver_, playoutDelayOverrideStrategy_->GetObservableOverride(), decodingMode,
        &effectivePlayoutDelay, decodeMode);
    // Stored before the subscriptions below are made. From this point SetMuted finds the pipelines
    // and acts on them directly.
    StoreRenderPipelines(std::move(renderPipelines));
    if (effectivePlayoutDelay) {
        disposables_->AddDisposable(
            effectivePlayoutDelay->Subscribe(observable::Subscriber<Milliseconds, std::exception>(
                [subject = playoutDelaySubject_](const Milliseconds& delay) { subject->OnNext(delay); })));
    }
    // The application's background and foreground events are watched from a successful start on.
    // The registrations join the disposables, which Stop takes away, so each start registers anew.
    const std::weak_ptr<Renderer> weakSelf = shared_from_this();
    const auto& notifier = services_->applicationStatusChangeNotifier;
    disposables_->AddDisposable(notifier->RegisterDidEnterBackgroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&Renderer::OnAppDidEnterBackground, weakSelf)));
    disposables_->AddDisposable(notifier->RegisterWillEnterForegroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&Renderer::OnAppWillEnterForeground, weakSelf)));
    return RendererStartStatus::Ok;
}

RendererStartStatus Renderer::StartStreaming(const void* renderSurface) {
    // Here the builder itself goes to the pipeline factory, and the renderer's device members are
    // not filled. Time shifting is not prepared on this path either.
    const auto builder = services_->playerRenderDeviceBuilderFactory->Create();
    // Only a builder that can show video needs a surface. For other builders the cast gives null,
    // and the start succeeds with neither a surface nor a surface callback.
    if (const auto videoBuilder = std::dynamic_pointer_cast<media::video::IVideoRenderDeviceBuilder>(builder)) {
        const RendererStartStatus status = SetupVideoSurface(renderSurface, videoBuilder);
        if (status != RendererStartStatus::Ok) {
            return status;
        }
    }
    // Uses the full track list and not the audio and video lists, as this path also serves streams
    // in which both of those are empty.
    BuildDataQualityNotifier(webrtcMediaStream_->GetTracks());
    StoreRenderPipelines(services_->renderPipelineFactory->CreateForStreamingMediaStream(webrtcMediaStream_, builder));
    const std::weak_ptr<Renderer> weakSelf = shared_from_this();
    const auto& notifier = services_->applicationStatusChangeNotifier;
    disposables_->AddDisposable(notifier->RegisterDidEnterBackgroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&Renderer::OnAppDidEnterBackground, weakSelf)));
    disposables_->AddDisposable(notifier->RegisterWillEnterForegroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&Renderer::OnAppWillEnterForeground, weakSelf)));
    return RendererStartStatus::Ok;
}

RendererStartStatus Renderer::StartSuspendedOnCallingThread(const void* renderSurface) {
    // Prepares devices for a later seek without creating live pipelines, a quality notifier or
    // application status registrations. Until a time shift feeds the devices, nothing is played
    // from here.
    NotifyRendererStarted();
    audioRenderDevice_ = boost::none;
    videoRenderDevice_ = boost::none;
    const auto audioTracks = webrtcMediaStream_->GetAudioTracks();
    const auto videoTracks = webrtcMediaStream_->GetVideoTracks();
    // The result when no device is set up, for example for a video-only stream with neither a
    // surface nor a surface callback.
    RendererStartStatus status = RendererStartStatus::Conflict;
    if (!audioTracks.empty()) {
        RenderDevicePointer device;
        SetupAudioRenderer(audioTracks.front(), &device);
        audioRenderDevice_ = device;
        status = RendererStartStatus::Ok;
    }
    bool hasSurfaceCallback = false;
    {
        // The callback is written under this mutex by its setter, so it is also read under it. The
        // lock ends before the device set-up, which takes the same non-recursive mutex again.
        std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
        hasSurfaceCallback = static_cast<bool>(renderSurfaceReadyCallback_);
    }
    // Missing surface and callback are no error here: the video part is left out, and a stream
    // with audio still starts with sound only. In StartRealTime the same situation ends in
    // BadRequest unless the null video device is used.
    if (!videoTracks.empty() && (renderSurface != nullptr || hasSurfaceCallback)) {
        VideoRenderDevicePointer device;
        // Overwrites the audio result, so a video failure makes the whole start fail even though
        // the audio device was set up.
        status = SetupVideoRenderer(videoTracks.front(), renderSurface, &device);
        if (status == RendererStartStatus::Ok) {
            videoRenderDevice_ = device;
        } else {
            TAVRIN_LOG(logger_, Warn) << "Failed to setup video renderer [" << status << "]";
        }
    }
    // Time shifting and the observer handlers are set up only when the final status is good, so
    // after a failure the manager is not given this start's devices.
    if (status == RendererStartStatus::Ok) {
        PrepareRenderersForTimeShiftingIfNecessary();
        ListenToFirstVideoObserver();
    }
    return status;
}

void Renderer::BuildDataQualityNotifier(const std::vector<TrackPointer>& tracks) {
    const auto builder = dataQualityNotifierBuilderFactory_->CreateDataQualityNotifierBuilder();
    for (const auto& track : tracks) {
        builder->AddMediaStreamTrack(track);
    }
    // The dispatcher is the one that the renderer's own callbacks run on, and each status gets its
    // own delay constant.
    builder->WithDispatcher(dispatcher_)
        .WithHysteresis(tavrin::kovra::DataQualityStatus::All, kRendererAllHysteresis)
        .WithHysteresis(tavrin::kovra::DataQualityStatus::AudioOnly, kRendererAudioOnlyHysteresis)
        .WithHysteresis(tavrin::kovra::DataQualityStatus::NoData, kRendererNoDataHysteresis);
    // Fills the notifier member through the pointer, so it must come before the registration
    // below, which dereferences that member. The returned object is kept so that Stop can end the
    // subscription.
    disposables_->AddDisposable(builder->BuildDataQualityNotifierForSubscriber(&dataQualityNotifier_));
    const std::weak_ptr<Renderer> weakSelf = shared_from_this();
    disposables_->AddDisposable(
        dataQualityNotifier_->RegisterDataQualityChangedHandler([weakSelf](const DataQualityInfo& info) {
            if (const auto self = weakSelf.lock()) {
                self->OnDataQualityChanged(info);
                return true;
            }
            return false;
        }));
}

void Renderer::ListenToFirstVideoObserver() {
    // A stream without video has nothing to listen to, and front() on an empty list would be
    // undefined.
    if (videoDelegatingObservers_.empty()) {
        return;
    }
    const std::weak_ptr<Renderer> weakSelf = shared_from_this();
    // Only the first video track is followed, matching the single video device, which is set up
    // from that same track.
    const auto& observer = videoDelegatingObservers_.front();
    disposables_->AddDisposable(observer->RegisterLastFrameCapturedOrRenderedReceivedHandler(
        [weakSelf](const std::shared_ptr<const pipeline::Payload>& payload) {
            if (const auto self = weakSelf.lock()) {
                self->OnLastVideoFrameRenderedReceived(payload);
                return true;
            }
            return false;
        }));
    disposables_->AddDisposable(
        observer->RegisterVideoDisplayDimensionsChangedHandler([weakSelf](const pipeline::video::Dimensions& size) {
            if (const auto self = weakSelf.lock()) {
                self->OnVideoDisplayDimensionsChanged(size);
                return true;
            }
            return false;
        }));
}

void Renderer::StoreRenderPipelines(std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines) {
    // Declared outside the locked block so that the old pipelines are destroyed after the mutex is
    // released. Their teardown may take time or wait for threads that need this mutex.
    std::unique_ptr<media::MediaStreamRenderPipelines> previous;
    {
        std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
        previous = std::move(renderPipelines_);
        renderPipelines_ = std::move(renderPipelines);
        // Carries a mute requested before the start over to the new pipelines. SetMuted stores the
        // flag before it takes this mutex, so either this test sees the flag or SetMuted finds the
        // new pipelines.
        if (renderPipelines_ && cachedAudioMuted_.load(std::memory_order_acquire)) {
            for (const auto& subscription : renderPipelines_->GetAudioPipelineSubscriptions()) {
                subscription->SetMuteState(webrtc::StreamMuteState::kMuted);
            }
        }
    }
}

void Renderer::Stop() {
    // The flag stays set after a stop until a start completes. Repeated calls therefore take this
    // branch and do not tear anything down a second time.
    if (isStopped_.exchange(true)) {
        // Waits for the running stop only: a start that follows it must not keep this call waiting.
        std::unique_lock<std::mutex> lock(startStopMutex_);
        startStopCondition_.wait(lock, [this] {
            return !isStarted_.load(std::memory_order_acquire) || !isStopping_.load(std::memory_order_acquire);
        });
        return;
    }
    isStopping_.store(true, std::memory_order_release);
    TAVRIN_LOG(logger_, Debug) << "[" << static_cast<const system::IPrintable&>(*this) << "] is stopping";
    // Time shifts play into the renderer's devices, so they are stopped before those devices are
    // taken away below.
    if (timeShiftManager_) {
        (*timeShiftManager_)->StopAll();
    }
    // What the start built is destroyed after the lock is released: a device thread that relays its surface
    // takes the same lock, and destroying its device may wait for that thread.
    std::shared_ptr<IDataQualityNotifier> dataQualityNotifier;
    std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines;
    boost::optional<VideoRenderDevicePointer> videoRenderDevice;
    boost::optional<RenderDevicePointer> audioRenderDevice;
    std::unique_ptr<disposable::DisposableList> registrations;
    {
        std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
        dataQualityNotifier = std::move(dataQualityNotifier_);
        // The shared pointer was moved from just above, so it is already empty; the reset only
        // states this.
        dataQualityNotifier_.reset();
        renderPipelines = std::move(renderPipelines_);
        videoRenderDevice = std::move(videoRenderDevice_);
        // Moving from a boost::optional leaves it engaged with a moved-from value. Without this
        // assignment the member would still test as set while holding an empty pointer.
        videoRenderDevice_ = boost::none;
        audioRenderDevice = std::move(audioRenderDevice_);
        audioRenderDevice_ = boost::none;
        // Leaves an empty list in place, as the next start adds to it without a null test.
        registrations = std::exchange(disposables_, std::make_unique<disposable::DisposableList>());
    }
    // Explicit resets fix the order: handlers first, then the pipelines, then the devices they
    // feed. Left to the end of the function, the locals would go in reverse order of declaration,
    // which puts the devices before the pipelines.
    registrations.reset();
    renderPipelines.reset();
    videoRenderDevice = boost::none;
    audioRenderDevice = boost::none;
    dataQualityNotifier.reset();
    // Subscribers of the playout delay see zero instead of the last value from pipelines that no
    // longer exist.
    playoutDelaySubject_->OnNext(Milliseconds(0));
    std::lock_guard<std::mutex> lock(startStopMutex_);
    isStarting_.store(false, std::memory_order_release);
    isStarted_.store(false, std::memory_order_release);
    isStopping_.store(false, std::memory_order_release);
    // Gives the request back only after the teardown is complete. A start that obtained it earlier
    // could store new devices while the old ones were still being destroyed.
    isStartRequested_.store(false, std::memory_order_release);
    startStopCondition_.notify_all();
}

void Renderer::OnAppDidEnterBackground() {
    // The event may come on a platform thread, so the work is queued. The strong pointer keeps the
    // renderer alive until the step has run.
    const std::shared_ptr<Renderer> self = shared_from_this();
    DispatchNotification(
        [self] {
            // Asked when the step runs and not when the event arrives. With the permission, video
            // and audio both go on; without it the whole renderer stops.
            if (!self->services_->appPermissions->CanPlayAudioInBackground()) {
                self->Stop();
            }
        },
        "void tavrin::sdk::api::kovra::Renderer::OnAppDidEnterBackground()");
}

void Renderer::OnAppWillEnterForeground() {
    // A renderer stopped in the background stays stopped until the application starts it again.
}

// Render devices.

bool Renderer::IsWebrtcTrackRenderable(const TrackPointer& track) const {
    // A track qualifies for real time if its session description lists at least one payload type
    // with a media protocol. A missing stream or description counts as not renderable and not as
    // an error.
    const auto stream = track->GetIStream();
    const auto sdp = stream ? stream->GetSdp() : nullptr;
    if (!sdp) {
        return false;
    }
    for (const auto& media : sdp->GetSdpMedias()) {
        // One media section with a non-empty map is enough, so sections without payload types do
        // not rule the track out.
        if (!tavrin::protocol::sdp::SdpAccessHelper::GetPayloadTypeToMediaProtocol(media).empty()) {
            return true;
        }
    }
    return false;
}

void Renderer::SetupAudioRenderer(const TrackPointer&, RenderDevicePointer* device) {
    // The null device takes none of the sound settings below, so it is returned before options are
    // converted.
    if (options_ && options_->useNullAudioDevice) {
        *device = services_->nullRenderDeviceBuilderFactory->Create()->BuildRenderDevice();
        return;
    }
    boost::optional<media::audio::AudioEchoCancelationMode> mode;
    if (options_) {
        mode = AudioEchoCancelationModeConverter::ConvertKovraAudioEchoCancelationModeToInternal(
            options_->audioEchoCancelationMode);
    }
    // Without options the mode is the enumerator with value 0, the same value that the test
    // further down treats as needing no control.
    const auto echoCancelationMode = mode ? *mode : static_cast<media::audio::AudioEchoCancelationMode>(0);
    const auto builder = services_->audioRenderDeviceBuilderFactory->Create();
    builder->WithAudioChannels(pipeline::audio::AudioChannels::kStereo)
        .WithAudioSampleRate(kAudioSampleRateInHz)
        .WithFramesPerSecond(kAudioFramesPerSecond)
        .WithAudioEchoCancelationMode(echoCancelationMode);
    *device = builder->BuildRenderDevice();
    if (static_cast<int32_t>(echoCancelationMode) == 0) {
        return;
    }
    // Controls can be nested, one wrapping another. The loop goes inwards until it meets an audio
    // control or runs out, so a device whose audio control sits two layers deep is still found.
    std::shared_ptr<media::IRenderDeviceControl> control = *device ? (*device)->GetRenderDeviceControls() : nullptr;
    while (control && !std::dynamic_pointer_cast<media::audio::IAudioRenderDeviceControl>(control)) {
        const auto wrapped = control->GetWrappedControl();
        control = wrapped ? *wrapped : nullptr;
    }
    const auto audioControl = std::dynamic_pointer_cast<media::audio::IAudioRenderDeviceControl>(control);
    // Not a failure: the device is kept, and the mode had already been passed to the builder. Only
    // the setting through the control is left out.
    if (!audioControl) {
        TAVRIN_LOG(logger_, Info)
            << "No support for audio renderer controls, will not be able to dynamically update audio renderer settings";
        return;
    }
    // The mode is set first and then applied; both calls go to the same control object.
    audioControl->SetAudioEchoCancelationMode(echoCancelationMode);
    audioControl->Apply();
}

RendererStartStatus Renderer::SetupVideoRenderer(const TrackPointer&, const void* renderSurface,
                                                 VideoRenderDevicePointer* device) {
    // This branch comes before the surface set-up, so a renderer with the null video device starts
    // without a surface and without a surface callback.
    if (options_ && options_->useNullVideoDevice) {
        *device = services_->nullVideoRenderDeviceBuilderFactory->Create()->BuildVideoRenderDevice();
        return RendererStartStatus::Ok;
    }
    const auto builder = services_->videoRenderDeviceBuilderFactory->Create();
    // The surface has to be settled before the device is built, as the builder takes it as an
    // input. On failure the output pointer is left untouched.
    const RendererStartStatus status = SetupVideoSurface(renderSurface, builder);
    if (status != RendererStartStatus::Ok) {
        return status;
    }
    *device = builder->BuildVideoRenderDevice();
    return RendererStartStatus::Ok;
}

RendererStartStatus Renderer::SetupVideoSurface(
    const void* renderSurface, const std::shared_ptr<media::video::IVideoRenderDeviceBuilder>& builder) {
    // There are two ways to get a picture on screen: the application passes its surface in, or it
    // has set a callback that receives one from the device. With neither, there is nowhere to show
    // video.
    if (renderSurface != nullptr) {
        builder->WithNativeRenderLayer(
            services_->nativeRenderLayerReferenceFactory->CreateNativeRenderLayerReference(renderSurface));
    } else {
        bool hasCallback = false;
        {
            // The lock covers just this read. The callback is read again when the surface arrives,
            // so a replacement set in between is the one that gets called.
            std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
            hasCallback = static_cast<bool>(renderSurfaceReadyCallback_);
        }
        if (!hasCallback) {
            TAVRIN_LOG(logger_, Warn) << "Render setup failed due to missing render surface ready callback";
            return RendererStartStatus::BadRequest;
        }
        const std::weak_ptr<Renderer> weakSelf = shared_from_this();
        // The builder is handed this function, and the renderer later holds the device built from
        // it. A weak capture keeps that chain from owning the renderer.
        builder->WithNativeRenderLayerReadyCallback([weakSelf](void* surface) {
            if (const auto self = weakSelf.lock()) {
                self->RelayRenderSurface(surface);
            }
        });
    }
    if (options_) {
        builder
            ->WithAspectRatioMode(
                AspectRatioModeConverter::ConvertKovraAspectRatioModeToInternal(options_->aspectRatioMode))
            .WithPreferredRenderDeviceType(VideoRenderDeviceTypeConverter::ConvertKovraVideoRenderDeviceTypeToInternal(
                options_->preferredVideoRenderDeviceType));
        if (options_->autoMirroringEnabled) {
            builder->WithAutoMirroring();
        }
    } else {
        // Mirroring is on when no options are given. With options it follows their flag, so
        // passing options with the flag off is the way to disable it.
        builder->WithAutoMirroring();
    }
    return RendererStartStatus::Ok;
}

void Renderer::RelayRenderSurface(void* surface) {
    // Copied under the lock and called outside it. A callback that mutes audio or sets another
    // surface callback takes the same mutex, and holding it here would deadlock.
    RenderSurfaceReadyCallback callback;
    {
        std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
        callback = renderSurfaceReadyCallback_;
    }
    if (callback) {
        const std::shared_ptr<tavrin::kovra::Renderer> self = shared_from_this();
        RunApplicationCallback("render surface ready", [&] { callback(self, surface); });
    }
}

// Replayed media enters at the dedicated-thread filters; live media passes the switchers' main-stream
// filters in front of them, which drop it while a replay plays.
void Renderer::PrepareRenderersForTimeShiftingIfNecessary() {
    // Without a manager the devices stay as they were built, with no additional thread filter.
    if (!timeShiftManager_) {
        return;
    }
    const auto& manager = *timeShiftManager_;
    // Each device gets its own filter, and an absent device is skipped. A suspended start for
    // audio alone thus passes on an empty video device.
    if (audioRenderDevice_) {
        audioRenderDevice_ = AddPreprocessingFilter(*audioRenderDevice_, CreateDedicatedThreadFilter());
    }
    if (videoRenderDevice_) {
        videoRenderDevice_ = AddPreprocessingFilter(*videoRenderDevice_, CreateDedicatedThreadFilter());
    }
    // The place of this call decides what replay reaches. The manager gets the devices with the
    // thread filter but without the main-stream filter; one step later, replayed media would have
    // to pass the filter that blocks live media.
    manager->SetRenderers(audioRenderDevice_, videoRenderDevice_);
    if (audioRenderDevice_) {
        // Each new filter goes in front of the existing ones, so live audio now runs through the
        // switcher's filter, then the thread filter, then the device.
        audioRenderDevice_ =
            AddPreprocessingFilter(*audioRenderDevice_, manager->GetAudioSwitcher()->GetMainStreamFilter());
    }
    if (videoRenderDevice_) {
        videoRenderDevice_ =
            AddPreprocessingFilter(*videoRenderDevice_, manager->GetVideoSwitcher()->GetMainStreamFilter());
    }
}

Renderer::RenderDevicePointer Renderer::AddPreprocessingFilter(
    const RenderDevicePointer& device, const std::shared_ptr<pipeline::ISharedPayloadFilter>& filter) const {
    // Returns a device to use in place of the one passed in. The caller has to store the result,
    // or the filter would not be in the path.
    return renderDeviceUtilities_->AddFiltersBeforeRenderDevice(device, {filter}, logger_);
}

Renderer::VideoRenderDevicePointer Renderer::AddPreprocessingFilter(
    const VideoRenderDevicePointer& device, const std::shared_ptr<pipeline::ISharedPayloadFilter>& filter) const {
    return renderDeviceUtilities_->AddFiltersBeforeRenderDevice(device, {filter}, logger_);
}

// Admits every media payload: nothing replayed or live is dropped for want of room.
std::shared_ptr<pipeline::ISharedPayloadFilter> Renderer::CreateDedicatedThreadFilter() const {
    // Every call builds a new filter with a new worker, so audio and video do not queue behind
    // each other on one worker.
    return services_->producerConsumerThreadFilterBuilderFactory->CreateBuilder()
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .SetQueueSizeManager(std::make_shared<pipeline::threading::AlwaysAllowingBufferSizeManager>())
        .SetDroppedPacketLogLevel(logging::LogLevel::Info)
        .BuildFilter();
}

// Callbacks and notifications.

void Renderer::SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    // Declared before the lock, so it is destroyed after the lock is released. Destroying the old
    // callback can run destructors of captured application objects, which may call back into the
    // renderer.
    RenderSurfaceReadyCallback previous;
    std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
    previous = std::exchange(renderSurfaceReadyCallback_, callback);
}

void Renderer::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    // Setting is queued so that the callback and the cached status are touched on the dispatcher
    // only. That is why neither needs a lock, and why the new callback may not be in effect when
    // this method returns.
    Dispatch(
        [self, callback] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::SetDataQualityChangedCallback");
            // A late subscriber is told the current state at once. If AudioOnly was the last
            // status, the new callback gets AudioOnly now instead of waiting for the next change.
            if (self->lastDataQuality_ && callback) {
                const DataQualityInfo last = *self->lastDataQuality_;
                self->RunApplicationCallback("data quality changed", [&] { callback(self, last.status, last.reason); });
            }
            self->dataQualityChangedCallback_ = callback;
        },
        "virtual void tavrin::sdk::api::kovra::Renderer::SetDataQualityChangedCallback(const "
        "tavrin::kovra::Renderer::DataQualityChangedCallback &)");
}

void Renderer::SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    Dispatch(
        [self, callback] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::SetLastVideoFrameRenderedReceivedCallback");
            // Unlike the quality and size callbacks, nothing is replayed here; the application
            // asks for a frame through RequestLastVideoFrameRendered.
            self->lastVideoFrameRenderedReceivedCallback_ = callback;
        },
        "virtual void tavrin::sdk::api::kovra::Renderer::SetLastVideoFrameRenderedReceivedCallback(const "
        "tavrin::kovra::Renderer::LastVideoFrameRenderedReceivedCallback &)");
}

void Renderer::SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    Dispatch(
        [self, callback] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::SetVideoDisplayDimensionsChangedCallback");
            // Copied out so that the lock is free while the callback runs. A callback that asks
            // for GetVideoDisplayDimensions takes the same mutex and would otherwise block itself.
            boost::optional<tavrin::kovra::Dimensions> dimensions;
            {
                std::lock_guard<std::mutex> lock(self->notificationCacheMutex_);
                dimensions = self->videoDisplayDimensions_;
            }
            if (dimensions && callback) {
                self->RunApplicationCallback("video display dimensions changed", [&] { callback(self, *dimensions); });
            }
            self->videoDisplayDimensionsChangedCallback_ = callback;
        },
        "virtual void tavrin::sdk::api::kovra::Renderer::SetVideoDisplayDimensionsChangedCallback(const "
        "tavrin::kovra::Renderer::VideoDisplayDimensionsChangedCallback &)");
}

void Renderer::SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
                                     const FrameReadyForProcessingCallback& callback) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    Dispatch(
        [self, trackToReceiveFramesFrom, callback] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::SetFrameReadyCallback");
            // The manager knows the delegating observer for each track from the constructor, so
            // the renderer passes the track on and keeps no frame callback of its own.
            self->payloadPipelineObserverManager_->SetFrameReadyCallbackForTrack(trackToReceiveFramesFrom, callback);
        },
        "virtual void tavrin::sdk::api::kovra::Renderer::SetFrameReadyCallback(const "
        "std::shared_ptr<tavrin::kovra::MediaStreamTrack> &, const "
        "tavrin::kovra::Renderer::FrameReadyForProcessingCallback &)");
}

void Renderer::OnDataQualityChanged(const DataQualityInfo& info) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    DispatchNotification(
        [self, info] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::OnDataQualityChanged");
            // An ended stream reports no more quality changes. The test runs inside the step, so
            // it also catches a stream that ended while the step was queued.
            if (self->webrtcMediaStream_->IsEnded()) {
                return;
            }
            TAVRIN_LOG(self->logger_, Debug)
                << "[" << static_cast<const system::IPrintable&>(*self) << "]: Data quality status ["
                << StatusName(info.status) << "] and/or reason [" << info.reason << "] has changed";
            // Status and reason are compared together. The same status with a new reason is passed
            // on; an exact repeat is logged above but goes no further.
            if (self->lastDataQuality_ && *self->lastDataQuality_ == info) {
                return;
            }
            self->lastDataQuality_ = info;
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::GetDataQualityChangedCallback");
            // Called through a copy, so the function object being run does not depend on the
            // member staying unchanged during application code.
            const auto callback = self->dataQualityChangedCallback_;
            if (callback) {
                self->RunApplicationCallback("data quality changed", [&] { callback(self, info.status, info.reason); });
            }
        },
        "void tavrin::sdk::api::kovra::Renderer::OnDataQualityChanged(const "
        "tavrin::sdk::api::kovra::DataQualityInfo &)");
}

void Renderer::OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) {
    const std::shared_ptr<Renderer> self = shared_from_this();
    DispatchNotification(
        [self, dimensions] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::OnVideoDisplayDimensionsChanged");
            const tavrin::kovra::Dimensions size{dimensions.width, dimensions.height};
            {
                // This cache needs a lock, unlike the quality status, because
                // GetVideoDisplayDimensions reads it on the caller's thread.
                std::lock_guard<std::mutex> lock(self->notificationCacheMutex_);
                const bool unchanged = self->videoDisplayDimensions_ &&
                                       self->videoDisplayDimensions_->width == size.width &&
                                       self->videoDisplayDimensions_->height == size.height;
                self->videoDisplayDimensions_ = size;
                // A repeat of 1280 by 720 after 1280 by 720 ends here without a callback, while a
                // change in just one of the two sides goes through.
                if (unchanged) {
                    return;
                }
            }
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::GetVideoDisplayDimensionsChangedCallback");
            const auto callback = self->videoDisplayDimensionsChangedCallback_;
            if (callback) {
                self->RunApplicationCallback("video display dimensions changed", [&] { callback(self, size); });
            }
        },
        "void tavrin::sdk::api::kovra::Renderer::OnVideoDisplayDimensionsChanged(const "
        "tavrin::pipeline::video::Dimensions &)");
}

void Renderer::RequestLastVideoFrameRendered() {
    TAVRIN_LOG(logger_, Debug) << "[" << static_cast<const system::IPrintable&>(*this)
                               << "]: Requesting last video frame rendered";
    // The answer comes later through OnLastVideoFrameRenderedReceived. Without a video track the
    // request is only logged and no callback follows.
    if (!videoDelegatingObservers_.empty()) {
        videoDelegatingObservers_.front()->RequestLastFrameCapturedOrRendered();
    }
}

void Renderer::OnLastVideoFrameRenderedReceived(const std::shared_ptr<const pipeline::Payload>& payload) {
    // Tested before queueing, because the step reads the sequence number from the payload. The
    // application gets no call in this case, just the log entry.
    if (!payload) {
        TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this)
                                  << "]: Last video frame rendered callback triggered before any frame was rendered";
        return;
    }
    const std::shared_ptr<Renderer> self = shared_from_this();
    DispatchNotification(
        [self, payload] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::OnLastVideoFrameRenderedReceived");
            TAVRIN_LOG(self->logger_, Debug)
                << "[" << static_cast<const system::IPrintable&>(*self)
                << "]: Received last video frame rendered with SEQ# [" << payload->GetSequenceNumber() << "]";
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Renderer::GetLastVideoFrameRenderedReceivedCallback");
            const auto callback = self->lastVideoFrameRenderedReceivedCallback_;
            // Comes before the conversion, so no frame is converted when nobody is listening.
            if (!callback) {
                return;
            }
            const auto converter = self->services_->payloadToNativeFrameConverterStrategyFactory->Create();
            const bool converted =
                converter->TryConvertToNativeFrame(payload, [&](const media::NativeFrameHolder& frame) {
                    self->RunApplicationCallback("last video frame rendered",
                                                 [&] { callback(self, frame.GetFrame()); });
                });
            if (!converted) {
                TAVRIN_LOG(self->logger_, Warn)
                    << "Unable to convert video payload [" << *payload << "] to a native frame";
            }
        },
        "void tavrin::sdk::api::kovra::Renderer::OnLastVideoFrameRenderedReceived(const "
        "std::shared_ptr<const tavrin::pipeline::Payload> &)");
}

tavrin::kovra::Dimensions Renderer::GetVideoDisplayDimensions() const {
    std::lock_guard<std::mutex> lock(notificationCacheMutex_);
    // Zero by zero means that no size has been reported so far. The last known size is kept across
    // a stop.
    return videoDisplayDimensions_ ? *videoDisplayDimensions_ : tavrin::kovra::Dimensions{0, 0};
}

tavrin::kovra::RendererStatistics Renderer::GetStats() const {
    tavrin::kovra::RendererStatistics statistics;
    // Only the lag is set here; other fields keep the values from their default construction.
    statistics.lag = latestLatency_.load(std::memory_order_acquire);
    return statistics;
}

// Mute.

void Renderer::MuteAudio() {
    SetMuted(true);
}

void Renderer::UnmuteAudio() {
    SetMuted(false);
}

void Renderer::SetMuted(bool muted) {
    // Written first, before the lock is taken. A start that stores its pipelines at the same
    // moment then reads the new flag, even if the loop below finds no pipelines yet.
    cachedAudioMuted_.store(muted, std::memory_order_release);
    // Time shifts receive this subject when they are created, so the mute state also reaches
    // replayed audio. The call is made outside the lock, which leaves subscribers free to use the
    // renderer.
    audioMutedSubject_->OnNext(muted);
    std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this)
                              << (muted ? "]: Muting audio on stream with label ["
                                        : "]: Unmuting audio on stream with label [")
                              << webrtcMediaStream_->GetLabel() << "], has started: ["
                              << (renderPipelines_ ? "true" : "false") << "]";
    // Before a start or after a stop the stored flag is all there is to change;
    // StoreRenderPipelines applies a mute when pipelines arrive.
    if (!renderPipelines_) {
        return;
    }
    for (const auto& subscription : renderPipelines_->GetAudioPipelineSubscriptions()) {
        subscription->SetMuteState(muted ? webrtc::StreamMuteState::kMuted : webrtc::StreamMuteState::kUnmuted);
    }
}

bool Renderer::IsAudioMuted() const {
    std::lock_guard<std::mutex> lock(renderPipelinesMutex_);
    // Without pipelines the answer is the last requested state, so muting before the start is
    // reported as muted.
    if (!renderPipelines_) {
        return cachedAudioMuted_.load(std::memory_order_acquire);
    }
    // With pipelines the subscriptions decide and not the stored flag. One muted subscription out
    // of two gives true, and a pipeline without audio subscriptions gives false.
    for (const auto& subscription : renderPipelines_->GetAudioPipelineSubscriptions()) {
        if (subscription->GetMuteState() == webrtc::StreamMuteState::kMuted) {
            return true;
        }
    }
    return false;
}

// Playout delay.

std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> Renderer::GetObservablePlayoutDelay() const {
    return observablePlayoutDelay_;
}

std::unique_ptr<tavrin::common::Disposable> Renderer::OverridePlayoutDelay(
    const std::chrono::milliseconds& desiredPlayoutDelay) {
    // Overrides travel through the strategy's observable, which only StartRealTime passes to the
    // pipeline factory; streaming pipelines are created without it. The strategy is made once in
    // the constructor, so it can be used before a start.
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(
        playoutDelayOverrideStrategy_->Override(desiredPlayoutDelay));
}

// Seeking.

bool Renderer::IsSeekable() const {
    // Seekable means that a time shift manager was given at construction. The same test decides in
    // StartSuspended and in both seek methods.
    return static_cast<bool>(timeShiftManager_);
}

std::shared_ptr<tavrin::kovra::TimeShift> Renderer::Seek(const TimePoint& timePoint) const {
    if (!timeShiftManager_) {
        return CreateNullTimeShift();
    }
    // The new time shift shares the renderer's delegating observers, so frames and sizes from a
    // replay come through the same handlers as live ones.
    return (*timeShiftManager_)
        ->CreateNewTimeShiftAt(timePoint, videoDelegatingObservers_, audioDelegatingObservers_, audioMutedSubject_);
}

std::shared_ptr<tavrin::kovra::TimeShift> Renderer::Seek(const std::chrono::milliseconds& offset,
                                                         tavrin::kovra::SeekOrigin origin) const {
    if (!timeShiftManager_) {
        return CreateNullTimeShift();
    }
    // The offset and its origin are passed on as given; turning them into a point in time is left
    // to the manager.
    return (*timeShiftManager_)
        ->CreateNewTimeShiftAtOffset(offset, origin, videoDelegatingObservers_, audioDelegatingObservers_,
                                     audioMutedSubject_);
}

std::shared_ptr<tavrin::kovra::TimeShift> Renderer::CreateNullTimeShift() const {
    TAVRIN_DEBUG_ASSERT(false, "[" << static_cast<const system::IPrintable&>(*this) << "] does not support seeking");
    // The caller gets an object and not a null pointer, so code that uses the result needs no
    // special case for a renderer that cannot seek.
    return std::make_shared<NullTimeShift>(services_->disposableFactory, services_->observablePropertyFactory);
}

// Helpers.

void Renderer::Dispatch(std::function<void()>&& step, const char* description) {
    // Used by the setters. An exception from the dispatcher goes to the application that made the
    // call, in contrast to DispatchNotification, which logs it.
    dispatcher_->Dispatch(std::move(step), description);
}

void Renderer::DispatchNotification(std::function<void()>&& step, const char* description) {
    try {
        dispatcher_->Dispatch(std::move(step), description);
    } catch (const std::exception& exception) {
        // Raised on a pipeline or platform thread, which must not receive the dispatcher's refusal.
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: Dropped ["
                                   << description << "]: " << exception.what();
    }
}

void Renderer::RunApplicationCallback(const char* name, const std::function<void()>& call) const {
    // Contains exceptions from application code, so the step around the call can finish. The
    // setters depend on this: a callback that throws during the replay of the last value is still
    // stored afterwards.
    try {
        call();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: The " << name
                                   << " callback failed [" << exception.what() << "]";
    } catch (...) {
        // Application code can throw types that do not derive from std::exception. Without this
        // branch they would leave through the dispatcher or device thread.
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: The " << name
                                   << " callback failed with an unknown exception";
    }
}

void Renderer::Print(std::ostream* stream) const {
    *stream << "Renderer[This=" << static_cast<const void*>(this)
            << ",CachedAudioMuted=" << static_cast<int>(cachedAudioMuted_.load(std::memory_order_acquire)) << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
