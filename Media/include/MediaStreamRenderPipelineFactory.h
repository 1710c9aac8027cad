#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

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
class IStreamManager;
}  // namespace webrtc
namespace media {
class ISynchronizationServiceBuilder;
class MediaStreamSourceFactory;
class PayloadPipelineParametersFactory;
namespace audio {
class IAudioPipelineBuilder;
}  // namespace audio
namespace playoutdelay {
class IPlayoutDelayOffsetControllerFactory;
}  // namespace playoutdelay
namespace video {
class IVideoPipelineBuilder;
}  // namespace video

// Creates the render pipelines of received media streams.
class MediaStreamRenderPipelineFactory final {
public:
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
