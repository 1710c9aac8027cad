#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IMuxer.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;

namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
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
class ISynchronizationServiceBuilder;
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace video {
class CodecFiltersFactory;
}  // namespace video
namespace stream {
namespace exporting {
// Makes muxers; logs under a logger of its own named after its stage.
class MuxerFactory final
    : public generic::IFactory<
          IMuxer, meta::TypeList<const std::vector<protocol::rtp::StreamIdentifier>&, const IMuxer::Options&>> {
public:
    using CreationArguments =
        meta::TypeList<const std::vector<protocol::rtp::StreamIdentifier>&, const IMuxer::Options&>;
    using Interface = generic::IFactory<IMuxer, CreationArguments>;

    MuxerFactory(const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                 const std::shared_ptr<media::video::CodecFiltersFactory>& codecFiltersFactory,
                 const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                     payloadPipelineFactory,
                 const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
                 const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
                 const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                 const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                 const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
                 const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                 const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                 const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                 const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                     producerConsumerThreadFilterBuilderFactory,
                 const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>&
                     synchronizationServiceBuilderFactory)
        : processedStreamFactory_(processedStreamFactory),
          codecFiltersFactory_(codecFiltersFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          streamManager_(streamManager),
          ssrcGenerator_(ssrcGenerator),
          alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          sdpBuilderFactory_(sdpBuilderFactory),
          bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          payloadFactory_(payloadFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          synchronizationServiceBuilderFactory_(synchronizationServiceBuilderFactory),
          logger_(std::make_shared<logging::Logger>("Muxer", boost::none, false)) {}

    // The time the multiplexing buffer gives the two inputs to line up, and so the latency it adds.
    static constexpr std::chrono::microseconds kMultiplexingHoldDuration{400000};
    // How much media time of one type the multiplexing queue holds.
    static constexpr std::chrono::microseconds kMultiplexingQueueTimeSpan{220000};

    // Throws ProcessedStreamException unless given exactly two known streams and MP2T, or when the
    // muxing filter refuses a stream; TavrinException when the generated description does not parse.
    std::shared_ptr<IMuxer> Create(const std::vector<protocol::rtp::StreamIdentifier>& inputs,
                                   const IMuxer::Options& options) const override;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<media::video::CodecFiltersFactory>& GetCodecFiltersFactory() const {
        return codecFiltersFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>&
    GetSynchronizationServiceBuilderFactory() const {
        return synchronizationServiceBuilderFactory_;
    }

private:
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>
        synchronizationServiceBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
