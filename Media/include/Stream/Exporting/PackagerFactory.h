#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IPackager.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <chrono>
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
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
class ITimerFactory;
}  // namespace network
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpBuilderFactory;
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace video {
class CodecFiltersFactory;
}  // namespace video
namespace stream {
namespace exporting {
// Makes packagers; logs under a logger of its own named after its stage.
class PackagerFactory final
    : public generic::IFactory<IPackager, meta::TypeList<protocol::rtp::StreamIdentifier, const IPackager::Options&>> {
public:
    using CreationArguments = meta::TypeList<protocol::rtp::StreamIdentifier, const IPackager::Options&>;
    using Interface = generic::IFactory<IPackager, CreationArguments>;

    PackagerFactory(const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                    const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                    const std::shared_ptr<media::video::CodecFiltersFactory>& codecFiltersFactory,
                    const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
                    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
                    const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                    const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                        payloadPipelineFactory,
                    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                    const std::shared_ptr<network::ITimerFactory>& timerFactory,
                    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          processedStreamFactory_(processedStreamFactory),
          codecFiltersFactory_(codecFiltersFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          ssrcGenerator_(ssrcGenerator),
          sdpBuilderFactory_(sdpBuilderFactory),
          streamManager_(streamManager),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          controlPacketFactory_(controlPacketFactory),
          timerFactory_(timerFactory),
          eventHandlerFactory_(eventHandlerFactory),
          logger_(std::make_shared<logging::Logger>("Packager", boost::none, false)) {}

    // The longest the AAC filler lets the packaged audio go without a payload.
    static constexpr std::chrono::milliseconds kTriggerInsertingInterval{500};

    // Throws ProcessedStreamException on invalid options, an unknown input, an input protocol other
    // than H264, opus and MP4A-LATM, or a generated description that does not parse; nothing is
    // registered then.
    std::shared_ptr<IPackager> Create(protocol::rtp::StreamIdentifier input,
                                      const IPackager::Options& options) const override;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<media::video::CodecFiltersFactory>& GetCodecFiltersFactory() const {
        return codecFiltersFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }

private:
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
