/*
 * Keeps the services needed to build a picture-in-picture composition chain and hands the chain
 * out as an ordered list of filters. The payloads of one subscription go in at the front, and the
 * caller adds the filters to its own pipeline in the order given. The factory's members are const
 * pointers set in the constructor, and what is particular to one composition comes in as arguments
 * to CreateVideoCompositionFilters. Calls on the same factory therefore have the same service
 * objects behind them.
 */
#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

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
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
class AncillaryDataManagerFactory;
class ISynchronizationService;

namespace mpegts {
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts
namespace video {
class CodecFiltersFactory;

// Makes the chain that composes the video sources carried by one subscription into one
// picture-in-picture VP8 stream: split by source, decoded to I420 on one thread per source, merged in
// time on one more thread that composes and encodes. The last SSRC of the stream is the background.
class VideoCompositionFiltersFactory final {
public:
    using Filters = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>>;

    // A share of the background's height, the way PictureInPictureInsertionInfoStrategy takes its
    // maximalRelativeHeight: with a background 720 pixels high, 0.33 x 720 limits thumbnails to
    // about 237 pixels.
    static constexpr float kMaximalRelativeThumbnailHeight = 0.33f;
    // The type carries no unit, unlike the two durations below, so the compiler will not catch a
    // value given in another unit.
    static constexpr uint64_t kOutputBitRate = 3035552;
    // 10000000 microseconds, which is 10 seconds. Writing 10 here to mean seconds would compile
    // and give 10 microseconds.
    static constexpr std::chrono::microseconds kKeyFrameRequestPeriod{10000000};
    // 2000000 microseconds, which is 2 seconds. The holdDuration parameter of
    // CreateVideoCompositionFilters has no default, so a caller has to give a value there, whether
    // this one or another.
    static constexpr std::chrono::microseconds kMultiplexingHoldDuration{2000000};

    // Shares ownership of all eleven services, so they stay alive at least as long as the factory.
    // No pointer is checked here: a null is stored and comes back out of the matching getter.
    // Nothing else is done, so making a factory starts no thread and builds no filter.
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

    // The chain, in the order to add it to the pipeline fed with the subscription's payloads. The
    // subscription's stream must carry at least one SSRC.
    Filters CreateVideoCompositionFilters(const std::shared_ptr<ISynchronizationService>& synchronizationService,
                                          const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
                                          const std::chrono::microseconds& minIntervalBeforeNewKeyFrameRequest,
                                          const std::vector<std::string>& tags,
                                          const std::chrono::microseconds& holdDuration,
                                          const std::unordered_set<pipeline::MediaProtocol>& acceptedProtocols) const;

    // This getter and those below return references to members, which end with the factory; copy
    // the shared_ptr to hold a service longer. Callers get the very objects the factory uses, not
    // fresh ones.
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
    // The factory can be copied, and the copy shares the same services, but it cannot be assigned
    // or pointed at others. Where the pointed-to type is not const, a const method may still
    // change the service itself.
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
    // Declared last, so released first: the services are let go in the reverse of this order,
    // though each lives on while someone else holds it.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
