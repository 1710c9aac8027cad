/*
 * Declares the renderer that joins capture and playback on one audio graph, with the queue types
 * and limits that shape its capture path. Payloads enter through OnPayloadCaptured on the graph's
 * side and leave through ProducePayloads on the consumer thread; the queue between them and the
 * mutex around the render device are the points where threads meet. Instances must come from
 * Create, since the event and capture callbacks are bound through shared_from_this. Start and Stop
 * are meant to alternate, and destruction also stops a capture still running.
 */
#pragma once

#include "Audio/Apple/ICoreAudioDevice.h"
#include "Audio/Apple/ICoreAudioRenderDevice.h"

#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies.h"
#include "Media/Audio/AudioEchoCancelationMode.h"
#include "Media/Audio/PolarPattern.h"
#include "Media/MediaStatus.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/circular_buffer.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace threading {
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace media {
class IRenderDevice;
namespace audio {
namespace apple {

class AudioGraph;
class IAudioSession;

// At once the microphone source and the audio renderer of the shared graph: captured payloads move
// off the IO thread onto a consumer thread of its own and reach the attached render device; pull
// sources are registered with the graph. Reacts to the session's device and reset events and to
// interruptions.
class CoreAudioSourceRenderer final : public ICoreAudioRenderDevice,
                                      public ICoreAudioDevice,
                                      public std::enable_shared_from_this<CoreAudioSourceRenderer> {
public:
    using PayloadPointer = std::shared_ptr<pipeline::Payload>;
    using CaptureContainer = threading::ProducerConsumerThreadPolicies::UseLockfreeBoostContainer<
        PayloadPointer, threading::ProducerConsumerThreadPolicies::OnOverflowDropLatest,
        threading::ProducerConsumerThreadPolicies::BoostSpscQueue>;
    using CaptureQueue = threading::ProducerConsumerThread<PayloadPointer, CaptureContainer>;
    using History = boost::circular_buffer<std::pair<std::chrono::microseconds, uint64_t>>;

    // Bounds how far the consumer may fall behind. The container is set up with the drop-latest
    // overflow policy, so a full queue costs new payloads and does not block the capturing thread.
    static constexpr size_t kCaptureQueueCapacity = 50;
    // Upper limit for one batch. It lies above the queue capacity of 50, so a full queue fits into
    // a single batch.
    static constexpr size_t kMaximumPayloadsAtOnce = 64;
    // Number of payloads the rate can look back on. If more than 100 arrive within the window, the
    // older ones are already overwritten and the measured span becomes shorter.
    static constexpr size_t kHistoryCapacity = 100;

    static std::shared_ptr<CoreAudioSourceRenderer> Create(
        const std::shared_ptr<AudioGraph>& audioGraph, const std::shared_ptr<IAudioSession>& audioSession,
        const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);
    // Ends the subscription and the consumer thread before any member is destroyed.
    ~CoreAudioSourceRenderer() override;

    // Reports OK once the thread and the subscription are set up; no status from the graph is
    // passed on.
    MediaStatus Start();
    MediaStatus Stop();

    std::unique_ptr<disposable::IDisposable> RegisterPullSource(
        const std::shared_ptr<IAudioPullSource>& source) override;
    void SetCaptureDevice(const std::shared_ptr<const ISourceDeviceInfo>& device) override;
    std::shared_ptr<const ISourceDeviceInfo> GetCaptureDevice() const override;

    void SelectDataSourceBasedOnProperties(boost::optional<pipeline::SourceDeviceFacingMode> facingMode,
                                           boost::optional<pipeline::SourceDeviceLocation> location,
                                           boost::optional<PolarPattern> polarPattern);
    // An empty value selects the same behaviour as On.
    void SelectAudioEchoCancelationMode(boost::optional<AudioEchoCancelationMode> mode);
    // Stops the graph and leaves the capture subscription and the consumer thread in place, so the
    // end of the interruption merely has to restart the graph.
    void OnAudioSessionInterruptionStarted();
    void OnAudioSessionInterruptionEnded();

    // The device that captured payloads are handed to; exchanged safely against the consumer thread.
    void SetRenderDevice(const std::weak_ptr<IRenderDevice>& device);

    // The byte-rate text of the history over the window.
    static std::string PrintCurrentRate(const History& history, std::chrono::microseconds now,
                                        std::chrono::milliseconds window);

private:
    CoreAudioSourceRenderer(
        const std::shared_ptr<AudioGraph>& audioGraph, const std::shared_ptr<IAudioSession>& audioSession,
        const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    // Must run once, after a shared_ptr owns the object; Create takes care of this.
    void Initialize();
    void OnSourceDeviceDisconnected();
    void OnSourceDeviceConnected();
    void OnMediaServicesReset();
    void PrivateStartCapture();
    void PrivateStopCapture();
    void OnPayloadCaptured(const PayloadPointer& payload);
    // Static with a weak reference, so that a batch arriving after the renderer's end is dropped.
    static void ProducePayloads(const std::weak_ptr<CoreAudioSourceRenderer>& renderer,
                                std::vector<PayloadPointer>* payloads);

    const std::shared_ptr<AudioGraph> audioGraph_;
    const std::shared_ptr<IAudioSession> audioSession_;
    const std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // The three registrations last as long as the renderer and are released with it.
    std::unique_ptr<disposable::IDisposable> sourceDeviceDisconnectedRegistration_;
    std::unique_ptr<disposable::IDisposable> sourceDeviceConnectedRegistration_;
    std::unique_ptr<disposable::IDisposable> mediaServicesResetRegistration_;
    // Read by OnPayloadCaptured without a lock. That holds because it is assigned before the
    // subscription is made and reset after the subscription is gone.
    std::shared_ptr<CaptureQueue> producerConsumerThread_;
    // Guards renderDevice_ alone, which is written by callers of SetRenderDevice and read on the
    // consumer thread.
    std::mutex renderDeviceMutex_;
    std::weak_ptr<IRenderDevice> renderDevice_;
    std::unique_ptr<disposable::IDisposable> captureSubscription_;
    // Touched on the consumer thread only, hence without a lock. It survives Stop, but entries
    // from an earlier run drop out of the rate once they are older than the window.
    History recentPayloadSizes_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
