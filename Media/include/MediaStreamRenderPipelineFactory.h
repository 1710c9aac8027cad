#pragma once

#include "Media/IMediaStreamRenderPipelineFactory.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace webrtc {
class IMediaStreamTrack;
class IStreamManager;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
class ISynchronizationServiceBuilder;
class PayloadPipelineParameters;
class MediaStreamSourceFactory;
class PayloadPipelineParametersFactory;
namespace audio {
class IAudioPipelineBuilder;
}  // namespace audio
namespace playoutdelay {
class IPlayoutDelayOffsetControllerFactory;
class PlayoutDelayOffsetController;
}  // namespace playoutdelay
namespace video {
class IVideoPipelineBuilder;
}  // namespace video

// Creates the render pipelines of received media streams: one per audio track and one for the first video
// track, sharing one playout delay controller and one synchronization service per stream.
class MediaStreamRenderPipelineFactory final : public IMediaStreamRenderPipelineFactory {
public:
    // The dispatcher queue of streams whose pre- and post-roll payloads are processed.
    static constexpr std::chrono::microseconds kDispatcherQueueSizeIfPreAndPostRollProcessingIsEnabled{4000000};

    MediaStreamRenderPipelineFactory(
        const std::shared_ptr<const generic::IFactory<audio::IAudioPipelineBuilder, meta::TypeList<>>>&
            audioPipelineBuilderFactory,
        const std::shared_ptr<const generic::IFactory<video::IVideoPipelineBuilder, meta::TypeList<>>>&
            videoPipelineBuilderFactory,
        const std::shared_ptr<MediaStreamSourceFactory>& mediaStreamSourceFactory,
        const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<playoutdelay::IPlayoutDelayOffsetControllerFactory>& playoutDelayOffsetControllerFactory,
        const std::shared_ptr<const generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>&
            synchronizationServiceBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : audioPipelineBuilderFactory_(audioPipelineBuilderFactory),
          videoPipelineBuilderFactory_(videoPipelineBuilderFactory),
          mediaStreamSourceFactory_(mediaStreamSourceFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          streamManager_(streamManager),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          payloadFactory_(payloadFactory),
          dispatcherFactory_(dispatcherFactory),
          timerFactory_(timerFactory),
          playoutDelayOffsetControllerFactory_(playoutDelayOffsetControllerFactory),
          synchronizationServiceBuilderFactory_(synchronizationServiceBuilderFactory),
          logger_(logger) {}

    // Empty for an empty stream. Fails with TavrinException for a track without a stream subscription, a video
    // subscription without media protocols and an audio one whose protocol has no clock rate.
    std::unique_ptr<MediaStreamRenderPipelines> CreateForWebrtcMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const boost::optional<std::shared_ptr<IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<video::IVideoRenderDevice>>& videoRenderDevice,
        const Observers& audioObservers, const Observers& videoObservers,
        const std::shared_ptr<ILatencyMonitor>& audioLatencyMonitor,
        const std::shared_ptr<ILatencyMonitor>& videoLatencyMonitor,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& audioTelemetry,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& videoTelemetry,
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
        const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
        HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode,
        std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay,
        RenderPipelineDecodeMode decodeMode) const override;

    // The stream's first track whose label names a playlist, played by the player the builder makes, with a
    // watchdog that restarts it on failure. Fails with TavrinException without such a track, a single media
    // section or its playlist attribute.
    std::unique_ptr<MediaStreamRenderPipelines> CreateForStreamingMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const std::shared_ptr<IPlayerRenderDeviceBuilder>& playerRenderDeviceBuilder) const override;

    // The track's stream subscription, kept by the track's stream until it is disposed.
    std::shared_ptr<webrtc::IStreamSubscription> GetStreamSubscription(
        const std::shared_ptr<webrtc::IMediaStreamTrack>& track) const;

    // Follows the application's override on the controller, for as long as the subscription lives, and hands
    // back the effective playout delay in milliseconds when asked.
    void SetupPlayoutDelayObservable(const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
                                     const std::shared_ptr<PayloadPipelineParameters>& parameters,
                                     const std::shared_ptr<playoutdelay::PlayoutDelayOffsetController>& controller,
                                     const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
                                     std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay) const;

    const std::shared_ptr<const generic::IFactory<audio::IAudioPipelineBuilder, meta::TypeList<>>>&
    GetAudioPipelineBuilderFactory() const {
        return audioPipelineBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<video::IVideoPipelineBuilder, meta::TypeList<>>>&
    GetVideoPipelineBuilderFactory() const {
        return videoPipelineBuilderFactory_;
    }
    const std::shared_ptr<MediaStreamSourceFactory>& GetMediaStreamSourceFactory() const {
        return mediaStreamSourceFactory_;
    }
    const std::shared_ptr<PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<playoutdelay::IPlayoutDelayOffsetControllerFactory>& GetPlayoutDelayOffsetControllerFactory()
        const {
        return playoutDelayOffsetControllerFactory_;
    }
    const std::shared_ptr<const generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>&
    GetSynchronizationServiceBuilderFactory() const {
        return synchronizationServiceBuilderFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const generic::IFactory<audio::IAudioPipelineBuilder, meta::TypeList<>>>
        audioPipelineBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<video::IVideoPipelineBuilder, meta::TypeList<>>>
        videoPipelineBuilderFactory_;
    const std::shared_ptr<MediaStreamSourceFactory> mediaStreamSourceFactory_;
    const std::shared_ptr<PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<playoutdelay::IPlayoutDelayOffsetControllerFactory> playoutDelayOffsetControllerFactory_;
    const std::shared_ptr<const generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>
        synchronizationServiceBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
