/*
 * Holds one media stream's playback together, from the public calls down to the devices and back
 * up to the application's callbacks. The start calls share RunStart, and the setup methods below
 * it prepare the audio and video devices that the render pipelines feed. Events travel the other
 * way: the On... methods take them from the platform and the pipelines, and application code is
 * called through RunApplicationCallback. Three groups of state are shared between threads, each
 * with a mutex of its own: the start and stop flags, the render pipelines and the cached
 * notification values.
 */
#pragma once

#include "Api/Kovra/LastInWinsOverrideStrategy.h"
#include "Api/Kovra/RendererServices.h"

#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Kovra/DataQualityInfo.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class ILatencyMonitor;
class IPayloadPipelineObserver;
class IRenderDevice;
// Held by a unique_ptr below, and destroying that pointer needs the full type. The destructor is
// therefore only declared in this header; defaulting it here would break every file that includes
// the header and sees nothing but this forward declaration.
class MediaStreamRenderPipelines;
class RenderDeviceUtilities;
namespace video {
class IVideoRenderDevice;
class IVideoRenderDeviceBuilder;
}  // namespace video
}  // namespace media
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading
namespace webrtc {
class IMediaStream;
class IMediaStreamTrack;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {

class DataQualityNotifierBuilderFactory;
class IDataQualityNotifier;
class MediaStream;
class PayloadPipelineObserverManager;
class PayloadPipelineObserverManagerBuilderFactory;
class TimeShiftManager;

// Renders a subscribed media stream on render devices. A start builds the devices, the data-quality notifier
// and the render pipelines on the caller's thread; notifications reach the application on the renderer's own
// dispatcher. Only one start or stop works at a time; the others wait for it or return at once. Always owned
// by a shared pointer (CreateRenderer).
class Renderer : public tavrin::kovra::Renderer,
                 public system::IPrintable,
                 public std::enable_shared_from_this<Renderer> {
public:
    // Exceptions of the construction pass to the caller, among them a TavrinException when the observers made
    // for the tracks do not match the tracks.
    static std::shared_ptr<Renderer> CreateRenderer(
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
        const std::shared_ptr<const RendererServices>& services, const std::shared_ptr<logging::Logger>& logger);

    // Public because std::make_shared cannot reach a private constructor. An object built
    // directly, without a shared pointer, compiles too, but shared_from_this has no owner to
    // return for it, so use CreateRenderer.
    Renderer(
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
        const std::shared_ptr<const RendererServices>& services, const std::shared_ptr<logging::Logger>& logger);
    // The mutexes, the condition variable and the atomics cannot be copied anyway; deleting the
    // copy by name gives a clear compile error at the place that tries it.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Takes no lock and waits for nothing, so it may run on any thread, the dispatcher's too.
    ~Renderer() override;

    // The render-surface callback is replaced at once; the other setters run on the dispatcher and throw its
    // refusal when its queue is full.
    void SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    void SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback) override;
    void SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) override;
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
                               const FrameReadyForProcessingCallback& callback) override;
    // A start can fail in two ways, with a status or with an exception, and a caller has to be
    // ready for both.
    tavrin::kovra::RendererStartStatus Start() override;
    // The surface is an untyped pointer, so the compiler accepts a pointer to any object and
    // cannot catch a wrong kind of surface. Start(nullptr) selects this overload, not the one
    // without arguments.
    tavrin::kovra::RendererStartStatus Start(const void* renderSurface) override;
    tavrin::kovra::RendererStartStatus StartSuspended() override;
    tavrin::kovra::RendererStartStatus StartSuspended(const void* renderSurface) override;
    void Stop() override;
    void MuteAudio() override;
    void UnmuteAudio() override;
    bool IsAudioMuted() const override;
    void RequestLastVideoFrameRendered() override;
    tavrin::kovra::Dimensions GetVideoDisplayDimensions() const override;
    tavrin::kovra::RendererStatistics GetStats() const override;
    std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> GetObservablePlayoutDelay() const override;
    // The caller owns the returned Disposable. Ignoring the result destroys it at the end of the
    // statement, so keep it for as long as the override is wanted.
    std::unique_ptr<tavrin::common::Disposable> OverridePlayoutDelay(
        const std::chrono::milliseconds& desiredPlayoutDelay) override;
    bool IsSeekable() const override;
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const TimePoint& timePoint) const override;
    // The offset has a meaning only together with the origin: the same 5000 ms names a different
    // moment for each origin, whereas the overload above takes the moment itself.
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const std::chrono::milliseconds& offset,
                                                   tavrin::kovra::SeekOrigin origin) const override;

    void Print(std::ostream* stream) const override;

private:
    using RenderDevicePointer = std::shared_ptr<media::IRenderDevice>;
    using VideoRenderDevicePointer = std::shared_ptr<media::video::IVideoRenderDevice>;
    using TrackPointer = std::shared_ptr<webrtc::IMediaStreamTrack>;
    using StartStatus = tavrin::kovra::RendererStartStatus;

    // Kept apart from the constructor, where shared_from_this does not work yet: the object gets
    // its owner only after construction. Work that needs a pointer to this renderer belongs here.
    void Initialize();

    // Runs one start with the flags of both starts; a start that throws gives its flags back and wakes
    // whoever waits, so that a later start can run.
    StartStatus RunStart(bool suspended, const void* renderSurface);
    // This and the suspended form run on the thread that called Start, not on the dispatcher, so
    // the caller is blocked for as long as building the devices and pipelines takes.
    StartStatus StartOnCallingThread(const void* renderSurface);
    StartStatus StartSuspendedOnCallingThread(const void* renderSurface);
    StartStatus StartRealTime(const void* renderSurface);
    StartStatus StartStreaming(const void* renderSurface);
    void CompleteStart();
    // The counterpart of CompleteStart for a start that threw. Waking the waiters matters as much
    // as resetting the flags: without it, a thread in WaitForRunningStartOrStop could sleep on
    // after the start is long over.
    void RestoreFlagsAfterFailedStart();
    // Waits while a stop runs or until the running start completes.
    void WaitForRunningStartOrStop();
    void NotifyRendererStarted() const;
    void BuildDataQualityNotifier(const std::vector<TrackPointer>& tracks);
    void ListenToFirstVideoObserver();
    // Takes the pipelines by value, so ownership moves in and the caller's pointer is empty
    // afterwards. Anything the caller still needs from them has to be read before this call.
    void StoreRenderPipelines(std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines);

    bool IsWebrtcTrackRenderable(const TrackPointer& track) const;
    // Hands the device back through the pointer argument and returns nothing, so a failure can
    // only leave as an exception. The video form below returns a status as well, because a render
    // surface can be turned down without an exception.
    void SetupAudioRenderer(const TrackPointer& track, RenderDevicePointer* device);
    StartStatus SetupVideoRenderer(const TrackPointer& track, const void* renderSurface,
                                   VideoRenderDevicePointer* device);
    StartStatus SetupVideoSurface(const void* renderSurface,
                                  const std::shared_ptr<media::video::IVideoRenderDeviceBuilder>& builder);
    void PrepareRenderersForTimeShiftingIfNecessary();
    RenderDevicePointer AddPreprocessingFilter(const RenderDevicePointer& device,
                                               const std::shared_ptr<pipeline::ISharedPayloadFilter>& filter) const;
    // Keeps the video type of the device, so the filtered device can still be used where a video
    // device is needed. For a VideoRenderDevicePointer this overload is the exact match and wins
    // over the general one.
    VideoRenderDevicePointer AddPreprocessingFilter(
        const VideoRenderDevicePointer& device, const std::shared_ptr<pipeline::ISharedPayloadFilter>& filter) const;
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateDedicatedThreadFilter() const;
    void RelayRenderSurface(void* surface);

    void OnAppDidEnterBackground();
    void OnAppWillEnterForeground();
    void OnDataQualityChanged(const DataQualityInfo& info);
    void OnLastVideoFrameRenderedReceived(const std::shared_ptr<const pipeline::Payload>& payload);
    void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions);

    void SetMuted(bool muted);
    // A step that the application asked for: the dispatcher's refusal reaches the caller.
    void Dispatch(std::function<void()>&& step, const char* description);
    // A step raised by a pipeline or the platform: a refusal is logged and the step dropped.
    void DispatchNotification(std::function<void()>&& step, const char* description);
    // An application callback that throws is logged; the SDK's thread goes on.
    void RunApplicationCallback(const char* name, const std::function<void()>& call) const;
    std::shared_ptr<tavrin::kovra::TimeShift> CreateNullTimeShift() const;

    // Two levels of absence: the optional may be empty, and a filled one may still hold a null
    // pointer. Testing the optional says nothing about the pointer inside.
    const boost::optional<std::shared_ptr<TimeShiftManager>> timeShiftManager_;
    const std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities_;
    const std::shared_ptr<const RendererServices> services_;
    const std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory_;
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
        payloadPipelineObserverManagerBuilderFactory_;
    // RendererFactory gives it room for 100 waiting steps and a policy of refusing more, which is
    // why the two dispatch methods above have to deal with a refusal. Slow application callbacks
    // can fill it.
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<const MediaStream> mediaStream_;
    const std::shared_ptr<webrtc::IMediaStream> webrtcMediaStream_;
    // The constructor takes one event notifier, yet two are kept, one for each kind of media.
    // Unlike their neighbours they are not const, so they can be assigned after the member
    // initialisers.
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> audioTelemetryEventNotifier_;
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> videoTelemetryEventNotifier_;
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> telemetryMetricObserver_;
    const boost::optional<tavrin::kovra::RendererOptions> options_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    std::vector<std::shared_ptr<media::IPayloadPipelineObserver>> videoPayloadPipelineObservers_;
    std::vector<std::shared_ptr<media::IPayloadPipelineObserver>> audioPayloadPipelineObservers_;
    // The delegating observers stand in front of the observers in the two lists above, so the
    // lists of one kind of media belong together and must be changed together.
    std::vector<std::shared_ptr<media::IPayloadPipelineObserver>> videoDelegatingObservers_;
    std::vector<std::shared_ptr<media::IPayloadPipelineObserver>> audioDelegatingObservers_;
    std::shared_ptr<PayloadPipelineObserverManager> payloadPipelineObserverManager_;
    const std::shared_ptr<media::ILatencyMonitor> latencyMonitor_;
    std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> playoutDelaySubject_;
    std::shared_ptr<api::common::ColdObservableProperty<std::chrono::milliseconds>> observablePlayoutDelay_;
    std::shared_ptr<api::kovra::LastInWinsOverrideStrategy<std::chrono::milliseconds>> playoutDelayOverrideStrategy_;
    std::shared_ptr<observable::ISubject<bool, std::exception>> audioMutedSubject_;
    std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines_;
    // The optional separates "no such device" from a device pointer; test it before reading the
    // pointer.
    boost::optional<RenderDevicePointer> audioRenderDevice_;
    boost::optional<VideoRenderDevicePointer> videoRenderDevice_;
    std::shared_ptr<IDataQualityNotifier> dataQualityNotifier_;
    std::atomic<bool> cachedAudioMuted_{false};
    RenderSurfaceReadyCallback renderSurfaceReadyCallback_;
    DataQualityChangedCallback dataQualityChangedCallback_;
    LastVideoFrameRenderedReceivedCallback lastVideoFrameRenderedReceivedCallback_;
    VideoDisplayDimensionsChangedCallback videoDisplayDimensionsChangedCallback_;
    boost::optional<tavrin::kovra::Dimensions> videoDisplayDimensions_;
    // Mutable so that const methods, GetVideoDisplayDimensions for one, are able to lock it.
    mutable std::mutex notificationCacheMutex_;
    boost::optional<DataQualityInfo> lastDataQuality_;
    // Members are destroyed in reverse order of declaration, so this list goes before the
    // pipelines, devices and subjects above it. Moving it above them would let its entries outlive
    // what they may refer to.
    std::unique_ptr<disposable::DisposableList> disposables_;
    // A new renderer counts as stopped, though it never ran: this flag starts true and the four
    // below start false. Each flag is atomic alone, but the group is not. While a thread changes
    // isStopped_ from true to false and then isStarted_ from false to true, another can read false
    // for both. Decisions that rest on several flags need startStopMutex_.
    std::atomic<bool> isStopped_{true};
    std::atomic<bool> isStartRequested_{false};
    std::atomic<bool> isStarting_{false};
    std::atomic<bool> isStarted_{false};
    std::atomic<bool> isStopping_{false};
    std::mutex startStopMutex_;
    // A flag that a waiter tests has to change under startStopMutex_ before the notification. A
    // change made without the lock can fall between the waiter's test and its sleep, and the
    // wake-up is lost.
    std::condition_variable startStopCondition_;
    mutable std::mutex renderPipelinesMutex_;
    // Milliseconds are trivially copyable, as std::atomic requires, so a reader gets a whole value
    // without a lock. It reads 0 ms until a first latency is stored.
    std::atomic<std::chrono::milliseconds> latestLatency_{std::chrono::milliseconds(0)};
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
