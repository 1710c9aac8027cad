/*
 * Declares the factory and its nested builder, which divide the work between them: the factory
 * holds the shared services and settings, while the builder is the small object that the
 * demultiplexer asks for a filter per source. Control runs from CreateBuilder to Builder::Create,
 * which looks at the media type and, for video, calls back into the private method of the factory.
 * All members are const, so one factory can serve many builders with the same settings, and each
 * chain is put together from them at the time of the call.
 */
#pragma once

#include "Media/IDemultiplexerProcessingFilterBuilder.h"
#include "Media/IDemultiplexerProcessingFilterFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace environment {
// Forward declarations are enough for these types because the class holds them only through shared
// or weak pointers, which may point to an incomplete type.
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
class ISynchronizationService;

namespace video {
class CodecFiltersFactory;

// Makes, for each video source the composition demultiplexer finds, the chain that reorders its
// payloads on a thread of its own and decodes them to I420 frames on the shared playback time base.
// Sources of another media type are dropped: the chain has no decoder for them. Owned by a shared
// pointer; its builders hold it.
class VideoCompositionDemultiplexerProcessingFilterFactory final
    : public IDemultiplexerProcessingFilterFactory,
      public std::enable_shared_from_this<VideoCompositionDemultiplexerProcessingFilterFactory> {
public:
    // As a nested class it may use the private members of the factory, such as its logger and
    // CreateVideoProcessingFilter. It has no state of its own beyond the pointer, so Create can be
    // called repeatedly.
    class Builder final : public IDemultiplexerProcessingFilterBuilder {
    public:
        explicit Builder(const std::shared_ptr<const VideoCompositionDemultiplexerProcessingFilterFactory>& factory)
            : factory_(factory) {}

        // The media type selects the branch; the identifier and protocol matter only for video.
        std::shared_ptr<pipeline::ISharedPayloadFilter> Create(const pipeline::PayloadIdentifier& identifier,
                                                               const pipeline::MediaType& mediaType,
                                                               const pipeline::MediaProtocol& protocol) const override;

    private:
        // Shared ownership keeps the factory alive while a builder exists, even if its creator has
        // let go of it. The factory stores no builders, so no ownership cycle arises.
        const std::shared_ptr<const VideoCompositionDemultiplexerProcessingFilterFactory> factory_;
    };

    // Added to the hold duration to give the limit of the ordering queue. It is 200 ms, so a hold
    // duration of zero still leaves a queue of that length.
    static constexpr std::chrono::microseconds kOrderingBufferMargin{200000};

    // Only stores its arguments: no filter or thread is created here, and no pointer is checked.
    // shared_from_this is not usable yet at this point, so a builder cannot be made from within
    // the constructor.
    VideoCompositionDemultiplexerProcessingFilterFactory(
        const std::shared_ptr<CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<ISynchronizationService>& synchronizationService,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::weak_ptr<webrtc::IStreamSubscription>& subscription,
        const std::unordered_set<pipeline::MediaProtocol>& acceptedProtocols,
        const std::shared_ptr<logging::Logger>& logger,
        const std::chrono::microseconds& minIntervalBeforeNewKeyFrameRequest,
        const std::chrono::microseconds& holdDuration, const std::vector<std::string>& tags)
        : codecFiltersFactory_(codecFiltersFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          timeProvider_(timeProvider),
          synchronizationService_(synchronizationService),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
          subscription_(subscription),
          acceptedProtocols_(acceptedProtocols),
          logger_(logger),
          minIntervalBeforeNewKeyFrameRequest_(minIntervalBeforeNewKeyFrameRequest),
          holdDuration_(holdDuration),
          tags_(tags) {}

    // Throws std::bad_weak_ptr unless the factory is owned by a shared pointer.
    std::shared_ptr<IDemultiplexerProcessingFilterBuilder> CreateBuilder() const override {
        // In a const method shared_from_this yields a pointer to a const factory, which is why the
        // builder takes one and why CreateVideoProcessingFilter has to be const.
        return std::make_shared<Builder>(shared_from_this());
    }

private:
    // Returns a new chain on each call. The protocol chooses the defragmenting and decoding
    // filters, and the identifier goes to the filter that keeps time stamps monotonic.
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateVideoProcessingFilter(
        const pipeline::PayloadIdentifier& identifier, const pipeline::MediaProtocol& protocol) const;

    const std::shared_ptr<CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    // Pointer to const, yet the constness is cast away when a chain's control packet factory is
    // made, so the object passed in must not itself have been created const.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<ISynchronizationService> synchronizationService_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    // Weak, so neither the factory nor its builders prolong the life of the subscription. It is
    // handed to the key frame filter without being locked here, and may have expired by then.
    const std::weak_ptr<webrtc::IStreamSubscription> subscription_;
    // Compared after defragmenting, so these are the protocols of whole encoded frames and not of
    // RTP packets.
    const std::unordered_set<pipeline::MediaProtocol> acceptedProtocols_;
    const std::shared_ptr<logging::Logger> logger_;
    // Passed to the decoder filters as their throttling interval for key frame requests.
    const std::chrono::microseconds minIntervalBeforeNewKeyFrameRequest_;
    // Used twice, as the hold time of the reordering worker and as the base of its queue limit, so
    // the two grow together. A larger value tolerates later payloads at the price of more delay.
    const std::chrono::microseconds holdDuration_;
    // Put on the thread filter of every chain, so all sources made by this factory carry the same
    // tags.
    const std::vector<std::string> tags_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
