#pragma once

#include "Media/IPayloadPipelineBuilderFactory.h"
#include "Media/Video/IVideoPipelineBuilder.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class ThroughputCalculatorsFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
namespace video {
class CodecFiltersFactory;

// Assembles a stream's video pipeline over a payload pipeline builder factory.
class VideoPipelineBuilder final : public IVideoPipelineBuilder {
public:
    VideoPipelineBuilder(const std::shared_ptr<IPayloadPipelineBuilderFactory>& payloadPipelineBuilderFactory,
                         const std::shared_ptr<video::CodecFiltersFactory>& codecFiltersFactory,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                         const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                             producerConsumerThreadFilterBuilderFactory,
                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<const math::ThroughputCalculatorsFactory>& throughputCalculatorsFactory,
                         const std::shared_ptr<logging::Logger>& logger)
        : payloadPipelineBuilderFactory_(payloadPipelineBuilderFactory),
          codecFiltersFactory_(codecFiltersFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          timeProvider_(timeProvider),
          throughputCalculatorsFactory_(throughputCalculatorsFactory),
          logger_(logger) {}

    const std::shared_ptr<IPayloadPipelineBuilderFactory>& GetPayloadPipelineBuilderFactory() const {
        return payloadPipelineBuilderFactory_;
    }
    const std::shared_ptr<video::CodecFiltersFactory>& GetCodecFiltersFactory() const { return codecFiltersFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const math::ThroughputCalculatorsFactory>& GetThroughputCalculatorsFactory() const {
        return throughputCalculatorsFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<IPayloadPipelineBuilderFactory> payloadPipelineBuilderFactory_;
    const std::shared_ptr<video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const math::ThroughputCalculatorsFactory> throughputCalculatorsFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
