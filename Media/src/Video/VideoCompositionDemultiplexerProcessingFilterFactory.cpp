/*
 * Assembles the filter chain that takes one demultiplexed video source from network payloads to
 * decoded I420 frames. The order of the vector is the order of processing: durations, reordering
 * on a separate thread, defragmenting, protocol checks, decoding, time stamps and mute detection.
 * Several steps depend on what an earlier one has done, so moving a filter can break those after
 * it. The reordering worker and the time stamp filters are made anew for each source, so their
 * state is not shared between sources.
 */
#include "Video/VideoCompositionDemultiplexerProcessingFilterFactory.h"

#include "Common/Logging/Logger.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "Media/CurrentTimePayloadInsertionTimeStampStrategy.h"
#include "Media/MuteDetectionFilter.h"
#include "Media/Stream/PayloadControlKeyFrameFilter.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DecoderOptions.h"
#include "Media/Video/VideoIntensityDetectionStrategy.h"
#include "OrderingPlaybackBufferWorker.h"
#include "Pipeline/AcceptedMediaProtocolPayloadSiftingStrategy.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/DynamicSinkFilter.h"
#include "Pipeline/PayloadDurationInsertingFilter.h"
#include "Pipeline/PayloadDurationZeroingFilter.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/PayloadSiftingFilterFactory.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "PlaybackTimeBaseOffsetFilter.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<pipeline::ISharedPayloadFilter> VideoCompositionDemultiplexerProcessingFilterFactory::Builder::Create(
    const pipeline::PayloadIdentifier& identifier, const pipeline::MediaType& mediaType,
    const pipeline::MediaProtocol& protocol) const {
    if (mediaType != pipeline::MediaType::kVideo) {
        // No decoder here takes audio: drop its media, pass control payloads on.
        return std::make_shared<pipeline::DropPayloadFilter>(
            [](const std::shared_ptr<pipeline::Payload>& payload) {
                // True means drop, so everything but control payloads is discarded.
                return payload->GetMediaType() != pipeline::MediaType::kControl;
            },
            factory_->logger_, std::vector<std::string>{"video composition demuxer", "non-video dropper"});
    }
    return factory_->CreateVideoProcessingFilter(identifier, protocol);
}

std::shared_ptr<pipeline::ISharedPayloadFilter>
VideoCompositionDemultiplexerProcessingFilterFactory::CreateVideoProcessingFilter(
    const pipeline::PayloadIdentifier& identifier, const pipeline::MediaProtocol& protocol) const {
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> filters;
    // Durations that arrive with the payloads are cleared first, so the inserting filter works out
    // each one from the preceding payload. Both steps come before the thread filter because its
    // queue is limited by total duration.
    filters.push_back(std::make_shared<pipeline::PayloadDurationZeroingFilter>(payloadFactory_));
    filters.push_back(std::make_shared<pipeline::PayloadDurationInsertingFilter>(
        pipeline::MediaType::kVideo, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(),
        payloadFactory_));

    const auto worker = std::make_shared<OrderingPlaybackBufferWorker>(
        timeProvider_, std::make_shared<CurrentTimePayloadInsertionTimeStampStrategy>(timeProvider_), logger_);
    worker->SetHoldDuration(holdDuration_);
    auto builder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    // The queue may hold the hold duration plus the margin: with a hold of 100000 microseconds the
    // limit is 300000. A limit equal to the hold alone would leave no room for payloads that
    // arrive while others are being held for reordering.
    builder.SetBufferWorker(worker).SetQueueSizeManager(
        std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(holdDuration_ +
                                                                                   kOrderingBufferMargin));
    for (const auto& tag : tags_) {
        builder.AddTag(tag);
    }
    filters.push_back(builder.BuildFilter());

    // Defragmenting comes after the reordering because the fragments of a frame have to be joined
    // in sequence. The factory picks the filters by protocol, and their order is kept.
    for (auto& filter : codecFiltersFactory_->CreateDefragmentizerFilters(protocol)) {
        filters.push_back(std::move(filter));
    }
    // Payloads that are still RTP after defragmenting have not become whole frames, so they are
    // dropped before the decoder.
    filters.push_back(std::make_shared<pipeline::DropPayloadFilter>(
        pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
        std::vector<std::string>{"video composition demuxer", "RTP dropper"}));
    // Lets through only the configured protocols, so the decoder is not handed a format outside
    // that set.
    filters.push_back(pipeline::PayloadSiftingFilterFactory(logger_).CreatePayloadSiftingImmutableFilter(
        std::make_shared<pipeline::AcceptedMediaProtocolPayloadSiftingStrategy>(acceptedProtocols_)));
    DecoderOptions decoderOptions;
    // Limits how often the decoder side asks for a key frame, so a run of decoding errors does not
    // cause a request for each one.
    decoderOptions.keyFrameRequestThrottlingInterval = minIntervalBeforeNewKeyFrameRequest_;
    decoderOptions.handleApplicationBackgrounding = true;
    for (auto& filter :
         codecFiltersFactory_->CreateVideoDecoderFilters(protocol, {pipeline::MediaProtocol::kI420}, decoderOptions)) {
        filters.push_back(std::move(filter));
    }
    filters.push_back(std::make_shared<stream::PayloadControlKeyFrameFilter>(subscription_, boost::none));
    // The offset goes first and the monotonic filter second: a change of offset can move time
    // stamps backwards, and only a later filter can correct that.
    filters.push_back(std::make_shared<PlaybackTimeBaseOffsetFilter>(synchronizationService_));
    filters.push_back(std::make_shared<ForceMonotonicMediaTimeStampsFilter>(identifier.GetValue(), logger_->Clone(),
                                                                            payloadFactory_));
    // Placed after the decoder because intensity is measured on pictures, not on encoded data. The
    // cast is there because the control packet factory takes a buffer factory that is not const;
    // ownership stays shared.
    filters.push_back(std::make_shared<MuteDetectionFilter>(
        std::make_shared<VideoIntensityDetectionStrategy>(bufferFactory_),
        std::make_shared<pipeline::ControlPacketFactory>(std::const_pointer_cast<memory::BufferFactory>(bufferFactory_),
                                                         payloadFactory_, timeProvider_),
        logger_));
    // Joins the filters into one, with a sink that can be attached later, so the demultiplexer
    // handles the whole chain as a single filter.
    return std::make_shared<pipeline::PayloadPipelineFilter>(filters, payloadPipelineFactory_,
                                                             std::make_shared<pipeline::DynamicSinkFilter>());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
