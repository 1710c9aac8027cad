#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadDurationDetectionStrategyFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;

namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class AncillaryDataManagerFactory;

namespace mpegts {
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts
namespace video {
class CodecFiltersFactory;

// Makes the filters that compose the video of archived streams.
class VideoCompositionFiltersFactory final {
public:
    VideoCompositionFiltersFactory(
        const std::shared_ptr<media::video::CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::shared_ptr<media::mpegts::parsing::PacketReader>& mpegTsPacketReader,
        const std::shared_ptr<media::AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : codecFiltersFactory_(codecFiltersFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          timeProvider_(timeProvider),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
          mpegTsPacketReader_(mpegTsPacketReader),
          ancillaryDataManagerFactory_(ancillaryDataManagerFactory),
          logger_(logger) {}

    const std::shared_ptr<media::video::CodecFiltersFactory>& GetCodecFiltersFactory() const {
        return codecFiltersFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
    GetPayloadDurationDetectionStrategyFactory() const {
        return payloadDurationDetectionStrategyFactory_;
    }
    const std::shared_ptr<media::mpegts::parsing::PacketReader>& GetMpegTsPacketReader() const {
        return mpegTsPacketReader_;
    }
    const std::shared_ptr<media::AncillaryDataManagerFactory>& GetAncillaryDataManagerFactory() const {
        return ancillaryDataManagerFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    const std::shared_ptr<media::mpegts::parsing::PacketReader> mpegTsPacketReader_;
    const std::shared_ptr<media::AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
