#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Converter/IStreamConversionStrategyLookup.h"
#include "Media/Converter/StreamConversionStrategyManager.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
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
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace rtcp {
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
}  // namespace rtcp
namespace sdp {
class SdpStringReaderWriter;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStreamManager;
class StreamAdapterFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineObserverFactory;
class PayloadPipelineParametersFactory;
class PayloadPipelineRenderDeviceFactory;

namespace audio {
class IAudioPipelineBuilder;
}  // namespace audio
namespace video {
class IVideoPipelineBuilder;
}  // namespace video
namespace converter {
class AudioConverter;
class SenderReportPipelineFactory;

// The lookup of the default stream conversion strategies by pair of input and output media protocol, filled
// once in the constructor.
class DefaultStreamConversionStrategyManager final : public IStreamConversionStrategyLookup {
public:
    DefaultStreamConversionStrategyManager(
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<media::converter::SenderReportPipelineFactory>& senderReportPipelineFactory,
        const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
        const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<generic::IFactory<media::video::IVideoPipelineBuilder, meta::TypeList<>>>&
            videoPipelineBuilderFactory,
        const std::shared_ptr<generic::IFactory<media::audio::IAudioPipelineBuilder, meta::TypeList<>>>&
            audioPipelineBuilderFactory,
        const std::shared_ptr<media::converter::AudioConverter>& audioConverter,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<media::PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : streamManager_(streamManager),
          streamAdapterFactory_(streamAdapterFactory),
          threadDispatchedStreamManager_(threadDispatchedStreamManager),
          disposableFactory_(disposableFactory),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          timeProvider_(timeProvider),
          payloadFactory_(payloadFactory),
          senderReportPipelineFactory_(senderReportPipelineFactory),
          bitRateControllerFactory_(bitRateControllerFactory),
          bitRateLimitationMonitorFactory_(bitRateLimitationMonitorFactory),
          bufferFactory_(bufferFactory),
          eventHandlerFactory_(eventHandlerFactory),
          videoPipelineBuilderFactory_(videoPipelineBuilderFactory),
          audioPipelineBuilderFactory_(audioPipelineBuilderFactory),
          audioConverter_(audioConverter),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
          logger_(logger) {
        RegisterDefaultStrategies();
    }

    bool TryResolve(const pipeline::MediaProtocol& input, const pipeline::MediaProtocol& output,
                    std::shared_ptr<IStreamConversionStrategy>* strategy) const override {
        return manager_.TryResolve(input, output, strategy);
    }

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<webrtc::StreamAdapterFactory>& GetStreamAdapterFactory() const {
        return streamAdapterFactory_;
    }
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& GetThreadDispatchedStreamManager() const {
        return threadDispatchedStreamManager_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<media::converter::SenderReportPipelineFactory>& GetSenderReportPipelineFactory() const {
        return senderReportPipelineFactory_;
    }
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& GetBitRateControllerFactory() const {
        return bitRateControllerFactory_;
    }
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& GetBitRateLimitationMonitorFactory() const {
        return bitRateLimitationMonitorFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<generic::IFactory<media::video::IVideoPipelineBuilder, meta::TypeList<>>>&
    GetVideoPipelineBuilderFactory() const {
        return videoPipelineBuilderFactory_;
    }
    const std::shared_ptr<generic::IFactory<media::audio::IAudioPipelineBuilder, meta::TypeList<>>>&
    GetAudioPipelineBuilderFactory() const {
        return audioPipelineBuilderFactory_;
    }
    const std::shared_ptr<media::converter::AudioConverter>& GetAudioConverter() const { return audioConverter_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineObserverFactory>& GetPayloadPipelineObserverFactory() const {
        return payloadPipelineObserverFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    void RegisterDefaultStrategies();

    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<media::converter::SenderReportPipelineFactory> senderReportPipelineFactory_;
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<generic::IFactory<media::video::IVideoPipelineBuilder, meta::TypeList<>>>
        videoPipelineBuilderFactory_;
    const std::shared_ptr<generic::IFactory<media::audio::IAudioPipelineBuilder, meta::TypeList<>>>
        audioPipelineBuilderFactory_;
    const std::shared_ptr<media::converter::AudioConverter> audioConverter_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<media::PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    StreamConversionStrategyManager manager_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
