#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>
#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class DisposableList;
class IDisposable;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace rtp {
class RtpMessageFactory;
}  // namespace rtp
}  // namespace protocol
namespace webrtc {
class IMediaStreamTrack;
class StreamAdapterFactory;
}  // namespace webrtc
namespace media {
class IIntensityDetectionStrategy;
class IMediaSource;
class IMuteStrategy;
class IPayloadPipelineObserver;
class PayloadPipelineRenderDeviceFactory;

// Creates the publisher pipelines that carry a media source's payloads into a track's stream origin.
// Its per-media-type collaborators come in pairs, audio first.
class MediaStreamPublisherFactory final {
public:
    MediaStreamPublisherFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<protocol::rtp::RtpMessageFactory>& rtpMessageFactory,
        const std::shared_ptr<INativeFrameProcessorFilterFactory>& audioNativeFrameProcessorFilterFactory,
        const std::shared_ptr<INativeFrameProcessorFilterFactory>& videoNativeFrameProcessorFilterFactory,
        const boost::optional<
            std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
            audioIntensityDetectionStrategyFactory,
        const boost::optional<
            std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
            videoIntensityDetectionStrategyFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          bufferFactory_(bufferFactory),
          streamAdapterFactory_(streamAdapterFactory),
          eventHandlerFactory_(eventHandlerFactory),
          timeProvider_(timeProvider),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          rtpMessageFactory_(rtpMessageFactory),
          audioNativeFrameProcessorFilterFactory_(audioNativeFrameProcessorFilterFactory),
          videoNativeFrameProcessorFilterFactory_(videoNativeFrameProcessorFilterFactory),
          audioIntensityDetectionStrategyFactory_(audioIntensityDetectionStrategyFactory),
          videoIntensityDetectionStrategyFactory_(videoIntensityDetectionStrategyFactory),
          observableFactory_(observableFactory),
          logger_(logger) {}

    // Connects the source to the track's stream origin through a pipeline of its own, attached to the
    // source as a render device. Disposing or destroying the result ends the publication. Throws
    // TavrinException when the track's stream is not an origin; nothing is attached then.
    std::unique_ptr<disposable::IDisposable> CreatePublisher(
        const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
        const std::shared_ptr<IMuteStrategy>& muteStrategy,
        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<webrtc::StreamAdapterFactory>& GetStreamAdapterFactory() const {
        return streamAdapterFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<protocol::rtp::RtpMessageFactory>& GetRtpMessageFactory() const { return rtpMessageFactory_; }
    const std::shared_ptr<INativeFrameProcessorFilterFactory>& GetAudioNativeFrameProcessorFilterFactory() const {
        return audioNativeFrameProcessorFilterFactory_;
    }
    const std::shared_ptr<INativeFrameProcessorFilterFactory>& GetVideoNativeFrameProcessorFilterFactory() const {
        return videoNativeFrameProcessorFilterFactory_;
    }
    const boost::optional<
        std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
    GetAudioIntensityDetectionStrategyFactory() const {
        return audioIntensityDetectionStrategyFactory_;
    }
    const boost::optional<
        std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
    GetVideoIntensityDetectionStrategyFactory() const {
        return videoIntensityDetectionStrategyFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    using IntensityDetectionStrategyFactory =
        boost::optional<std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>;

    // The native-frame filter for the observer, between mute detectors when an intensity factory is given;
    // nothing without an observer. The filter's registration goes to the front of the list.
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> CreateNativeFrameProcessorFilters(
        const std::shared_ptr<INativeFrameProcessorFilterFactory>& factory,
        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer,
        const IntensityDetectionStrategyFactory& intensityDetectionStrategyFactory,
        disposable::DisposableList* list) const;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<protocol::rtp::RtpMessageFactory> rtpMessageFactory_;
    const std::shared_ptr<INativeFrameProcessorFilterFactory> audioNativeFrameProcessorFilterFactory_;
    const std::shared_ptr<INativeFrameProcessorFilterFactory> videoNativeFrameProcessorFilterFactory_;
    const boost::optional<std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>
        audioIntensityDetectionStrategyFactory_;
    const boost::optional<std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>
        videoIntensityDetectionStrategyFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
