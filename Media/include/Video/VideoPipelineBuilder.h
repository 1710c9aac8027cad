#pragma once

#include "Media/IPayloadPipelineBuilderFactory.h"
#include "Media/RenderPipelineDecodeMode.h"
#include "Media/Video/IVideoPipelineBuilder.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <unordered_set>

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

// Gathers the settings of one video pipeline and, on each build, hands them to a new builder of the
// generic payload pipeline builder factory (render or capture), whose codec stage is a new video
// filters factory.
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
          logger_(logger),
          hardwareAcceleratedDecodingMode_(static_cast<HardwareAcceleratedDecodingMode>(0)) {}  // Automatic

    VideoPipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) override;
    VideoPipelineBuilder& WithOutputMediaProtocols(
        const std::unordered_set<pipeline::MediaProtocol>& protocols) override;
    VideoPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override;
    VideoPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override;
    VideoPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override;
    VideoPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override;
    VideoPipelineBuilder& WithPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) override;
    VideoPipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& synchronizationService) override;
    // Forwarded even when the notifier is empty.
    VideoPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) override;
    VideoPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) override;
    // The video pipeline always has its dispatcher threads: reported, ignored.
    VideoPipelineBuilder& WithoutDispatcher() override;
    // Bounds the codec stage's thread as well as the generic pipeline's dispatcher.
    VideoPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& queueSize) override;
    VideoPipelineBuilder& WithoutLateOrEarlyPacketDropping() override;
    VideoPipelineBuilder& WithoutOverlapOrGapHandling() override;
    VideoPipelineBuilder& WithPreAndPostRollProcessing() override;
    // Reaches only the codec stage's decoders.
    VideoPipelineBuilder& WithHardwareAcceleratedDecodingMode(const HardwareAcceleratedDecodingMode& mode) override;

    // Each build makes its own filters factory and generic builder; failures of either propagate.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override;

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

    pipeline::MediaProtocol inputMediaProtocol_ = pipeline::MediaProtocol::kUndefined;
    std::unordered_set<pipeline::MediaProtocol> outputMediaProtocols_;
    pipeline::PayloadIdentifier mediaSsrc_{0};
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_;
    std::shared_ptr<IMediaSource> source_;
    std::shared_ptr<PayloadPipelineParameters> parameters_;
    std::shared_ptr<IPayloadPipelineObserver> pipelineObserver_;
    std::shared_ptr<ISynchronizationService> synchronizationService_;
    boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>> telemetryEventNotifier_;
    boost::optional<RenderPipelineDecodeMode> decodeMode_;
    boost::optional<std::chrono::microseconds> dispatcherQueueSizeOverride_;
    bool lateOrEarlyPacketDropping_ = true;
    bool overlapOrGapHandling_ = true;
    bool preAndPostRollProcessing_ = false;
    HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
