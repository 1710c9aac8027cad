/*
 * Captured microphone payloads are moved from the audio graph's delivery callback to a separate
 * consumer thread, which keeps a byte-rate history and passes them to the attached render device.
 * Start builds the queue and its thread before it subscribes to the graph, and Stop undoes this in
 * reverse, so OnPayloadCaptured finds a queue for as long as payloads can arrive. The graph and
 * the session are shared objects: device, reset and interruption handlers do no audio work here
 * but ask those two to reconfigure, stop or start. Callbacks hold the renderer weakly, so neither
 * the session's events nor the consumer thread keeps it alive.
 */
#include "Audio/Apple/CoreAudioSourceRenderer.h"

#include "Audio/Apple/AudioGraph.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Media/Audio/Apple/IAudioSession.h"
#include "Media/IRenderDevice.h"
#include "Media/ISourceDeviceInfo.h"
#include "Pipeline/Payload.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// Construction takes two steps because Initialize calls shared_from_this, which works only once a
// shared_ptr owns the object. The constructor is private, so std::make_shared could not reach it
// and plain new is used instead.
std::shared_ptr<CoreAudioSourceRenderer> CoreAudioSourceRenderer::Create(
    const std::shared_ptr<AudioGraph>& audioGraph, const std::shared_ptr<IAudioSession>& audioSession,
    const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<CoreAudioSourceRenderer> renderer(
        new CoreAudioSourceRenderer(audioGraph, audioSession, producerConsumerThreadFactory, timeProvider, logger));
    renderer->Initialize();
    return renderer;
}

CoreAudioSourceRenderer::CoreAudioSourceRenderer(
    const std::shared_ptr<AudioGraph>& audioGraph, const std::shared_ptr<IAudioSession>& audioSession,
    const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : audioGraph_(audioGraph),
      audioSession_(audioSession),
      producerConsumerThreadFactory_(producerConsumerThreadFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      recentPayloadSizes_(kHistoryCapacity) {}

// Weak references have already expired when this runs, so a ProducePayloads call that starts now
// fails to lock and returns without touching the members being destroyed.
CoreAudioSourceRenderer::~CoreAudioSourceRenderer() {
    PrivateStopCapture();
}

void CoreAudioSourceRenderer::Initialize() {
    // The listeners get a weak pointer because the session is held by this object; a strong one
    // stored in the session's handlers would close a reference cycle and the destructor would not
    // run.
    const std::weak_ptr<CoreAudioSourceRenderer> weak = shared_from_this();
    sourceDeviceDisconnectedRegistration_ = audioSession_->RegisterSourceDeviceDisconnectedEventHandler(
        event::EventHandler<>::CreateEventListener(&CoreAudioSourceRenderer::OnSourceDeviceDisconnected, weak));
    sourceDeviceConnectedRegistration_ = audioSession_->RegisterSourceDeviceConnectedEventHandler(
        event::EventHandler<>::CreateEventListener(&CoreAudioSourceRenderer::OnSourceDeviceConnected, weak));
    mediaServicesResetRegistration_ = audioSession_->RegisterMediaServicesResetEventHandler(
        event::EventHandler<>::CreateEventListener(&CoreAudioSourceRenderer::OnMediaServicesReset, weak));
}

MediaStatus CoreAudioSourceRenderer::Start() {
    TAVRIN_LOG(logger_, Debug) << "Starting to capture";
    PrivateStartCapture();
    return MediaStatus::OK;
}

MediaStatus CoreAudioSourceRenderer::Stop() {
    TAVRIN_LOG(logger_, Debug) << "Stopping to capture";
    PrivateStopCapture();
    return MediaStatus::OK;
}

// Builds a fresh queue and thread for this run, since PrivateStopCapture releases the old ones.
// The object's address goes into the thread name so that several renderers can be told apart in a
// debugger or log.
void CoreAudioSourceRenderer::PrivateStartCapture() {
    std::ostringstream name;
    name << "CoreAudioSourceRenderer::ProducePayload:This=[" << static_cast<const void*>(this) << "]";
    using Container = CaptureContainer;
    producerConsumerThread_ = producerConsumerThreadFactory_->CreateProducerConsumerThread<PayloadPointer, Container>(
        name.str(), std::make_shared<Container>(kCaptureQueueCapacity), kMaximumPayloadsAtOnce);
    TAVRIN_LOG(logger_, Debug) << "Starting producer-consumer for recorded audio samples";
    const std::weak_ptr<CoreAudioSourceRenderer> weak = shared_from_this();
    // The lambda captures only the weak pointer and calls a static method, so the thread has no
    // hidden use of this. ProducePayloads takes a strong reference for the length of one batch.
    producerConsumerThread_->Start(
        [weak](std::vector<PayloadPointer>* payloads) { CoreAudioSourceRenderer::ProducePayloads(weak, payloads); });
    // Subscribing comes last because payloads may arrive from this point on, and OnPayloadCaptured
    // drops them silently while producerConsumerThread_ is null.
    captureSubscription_ = audioGraph_->Subscribe(
        observable::Subscriber<PayloadPointer, MediaStatus>(weak, &CoreAudioSourceRenderer::OnPayloadCaptured));
}

// Works in any state: without a subscription or a thread the steps do nothing, so Stop followed by
// the destructor, or Stop without Start, is fine.
void CoreAudioSourceRenderer::PrivateStopCapture() {
    // The graph sends nothing more once the subscription is gone; then the queue ends.
    std::unique_ptr<disposable::IDisposable> subscription = std::move(captureSubscription_);
    subscription.reset();
    if (producerConsumerThread_) {
        producerConsumerThread_->Stop();
    }
    producerConsumerThread_.reset();
}

// Runs on the thread that delivers captured audio, so it does no more than enqueue the shared
// pointer. The queue type is single-producer, which means payloads must not be delivered from two
// threads at once.
void CoreAudioSourceRenderer::OnPayloadCaptured(const PayloadPointer& payload) {
    const auto& queue = producerConsumerThread_;
    if (queue) {
        queue->Produce(payload);
    }
}

// Handles one batch on the consumer thread in two passes: the sizes go into the history first,
// then the payloads go to the device in the order they were queued. The rate is therefore tracked
// even when no render device is attached.
void CoreAudioSourceRenderer::ProducePayloads(const std::weak_ptr<CoreAudioSourceRenderer>& weak,
                                              std::vector<PayloadPointer>* payloads) {
    const auto renderer = weak.lock();
    if (!renderer) {
        return;
    }
    // One time stamp serves the whole batch, so it marks when the batch was handled and not when
    // the audio was captured.
    const auto now = renderer->timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    for (const auto& payload : *payloads) {
        const auto& data = payload->GetMediaData();
        // A payload without media data counts as 0 bytes but still takes a history slot. When the
        // ring is full, push_back overwrites the oldest entry.
        renderer->recentPayloadSizes_.push_back({now, data ? data->GetSize() : 0});
    }
    TAVRIN_LOG_THROTTLED_SITE(renderer->logger_, Debug, std::chrono::seconds(10))
        << "Current source producing byte rate is ["
        << PrintCurrentRate(renderer->recentPayloadSizes_, now, std::chrono::milliseconds(1000)) << "]";
    std::shared_ptr<IRenderDevice> device;
    {
        // The lock covers just the promotion to a shared_ptr. Rendering happens outside it, so
        // SetRenderDevice does not wait for a slow device, and the strong reference keeps the
        // device alive until the batch ends. A device exchanged in the middle of a batch takes
        // effect with the next one.
        std::lock_guard<std::mutex> lock(renderer->renderDeviceMutex_);
        device = renderer->renderDevice_.lock();
    }
    if (!device) {
        return;
    }
    for (const auto& payload : *payloads) {
        device->Render(payload);
    }
}

// Divides the bytes by the time from the oldest counted entry to now, not by the full window, so a
// history that has just begun is not under-reported. With 960 bytes recorded 500 ms ago and 960
// bytes now, and a window of 1000 ms, the result is 1920 bytes over 0.5 s: "3840Bps from [2]
// samples in last [500ms]".
std::string CoreAudioSourceRenderer::PrintCurrentRate(const History& history, std::chrono::microseconds now,
                                                      std::chrono::milliseconds window) {
    size_t counted = 0;
    boost::optional<std::chrono::microseconds> earliest;
    double bytes = 0;
    for (const auto& entry : history) {
        // Both sides are compared in microseconds, and the edge is included: with a 1000 ms window
        // an entry exactly 1000000 microseconds old still counts.
        if (std::chrono::microseconds(window).count() >= (now - entry.first).count()) {
            ++counted;
            if (!earliest || entry.first < *earliest) {
                earliest = entry.first;
            }
            bytes += static_cast<double>(entry.second);
        }
    }
    // Whole milliseconds, rounded down: entries less than 1 ms old give a span of 0 and so a rate
    // of 0.
    const int64_t span = earliest ? (now - *earliest).count() / 1000 : 0;
    // No span (nothing counted, or everything counted is of this instant) gives no rate.
    const double rate = span > 0 ? bytes / (static_cast<double>(span) / 1000.0) : 0.0;
    std::ostringstream text;
    text << rate << "Bps from [" << counted << "] samples in last [" << span << "ms"
         << "]";
    return text.str();
}

// The device is held weakly, so its owner decides its lifetime; once it is gone, or an empty
// pointer is set, batches are measured and then dropped.
void CoreAudioSourceRenderer::SetRenderDevice(const std::weak_ptr<IRenderDevice>& device) {
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    renderDevice_ = device;
}

std::unique_ptr<disposable::IDisposable> CoreAudioSourceRenderer::RegisterPullSource(
    const std::shared_ptr<IAudioPullSource>& source) {
    return audioGraph_->RegisterAudioRenderSource(source);
}

void CoreAudioSourceRenderer::SetCaptureDevice(const std::shared_ptr<const ISourceDeviceInfo>& device) {
    const MediaStatus status = audioGraph_->SetInputDevice(device);
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "Failed to get input device with return code [" << status << "]");
}

std::shared_ptr<const ISourceDeviceInfo> CoreAudioSourceRenderer::GetCaptureDevice() const {
    audioGraph_->TryGetInputDeviceiOS(nullptr);
    return nullptr;
}

void CoreAudioSourceRenderer::SelectDataSourceBasedOnProperties(
    boost::optional<pipeline::SourceDeviceFacingMode> facingMode,
    boost::optional<pipeline::SourceDeviceLocation> location, boost::optional<PolarPattern> polarPattern) {
    const MediaStatus status = audioGraph_->SelectInputDeviceByCharacteristics(facingMode, location, polarPattern);
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to select input device by characteristics with status [" << status << "]");
}

// An absent request means On, and Undefined is treated as On too, so echo cancelation is turned
// off only by an explicit Off.
void CoreAudioSourceRenderer::SelectAudioEchoCancelationMode(boost::optional<AudioEchoCancelationMode> requested) {
    const AudioEchoCancelationMode mode = requested.value_or(AudioEchoCancelationMode::On);
    TAVRIN_LOG(logger_, Debug) << "Audio echo cancelation mode selected: [" << mode << "]";
    switch (mode) {
        case AudioEchoCancelationMode::Undefined:
        case AudioEchoCancelationMode::On:
            audioGraph_->EnsureAudioEchoCancelationIsEnabled();
            break;
        case AudioEchoCancelationMode::Off:
            audioGraph_->EnsureAudioEchoCancelationIsDisabled();
            break;
    }
}

void CoreAudioSourceRenderer::OnSourceDeviceDisconnected() {
    TAVRIN_LOG(logger_, Info) << "A previously connected source device has been disconnected. Will reconfigure audio "
                                 "if necessary";
    const MediaStatus status = audioGraph_->HandleInputDeviceChange();
    TAVRIN_DEBUG_ASSERT(
        status == MediaStatus::OK,
        "Failed to reconfigure input after source device was disconnected with status [" << status << "]");
}

void CoreAudioSourceRenderer::OnSourceDeviceConnected() {
    TAVRIN_LOG(logger_, Info) << "A new source device has been connected. Will reconfigure audio if necessary";
    const MediaStatus status = audioGraph_->HandleInputDeviceChange();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to reconfigure input after source device was connected with status [" << status << "]");
}

// The order matters: the graph first adapts its input, then the session is activated, and the
// graph is started last because it needs an active session. A failed step is reported by its
// assertion but does not return early, so the later steps are still tried.
void CoreAudioSourceRenderer::OnMediaServicesReset() {
    TAVRIN_LOG(logger_, Info) << "Media services have been reset, will reconfigure audio if necessary";
    MediaStatus status = audioGraph_->HandleInputDeviceChange();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to reconfigure input after media services were reset with status [" << status << "]");
    status = audioSession_->AllowActive();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to activate session after media services were reset with status [" << status << "]");
    status = audioGraph_->AllowStarted();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to start audio graph after media services were reset with status [" << status << "]");
}

void CoreAudioSourceRenderer::OnAudioSessionInterruptionStarted() {
    const MediaStatus status = audioGraph_->EnsureIsStopped();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to stop audio graph when interruption started with status [" << status << "]");
}

// Counterpart of the stop made when the interruption began. Unlike after a media services reset, a
// session that cannot be activated ends the recovery here, and the graph stays stopped.
void CoreAudioSourceRenderer::OnAudioSessionInterruptionEnded() {
    MediaStatus status = audioSession_->AllowActive();
    if (status != MediaStatus::OK) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to reactivate audio session after interruption with status [" << status << "]");
        return;
    }
    status = audioGraph_->AllowStarted();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "Failed to restart audio graph after interruption with status [" << status << "]");
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
