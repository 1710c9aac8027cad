#include "Media/Video/VideoCompositionFiltersFactory.h"

#include "DemultiplexerFilter.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/EncoderOptions.h"
#include "Media/Video/FramePosition.h"
#include "Media/Video/PictureInPictureInsertionInfoStrategy.h"
#include "MultiplexingPlaybackBufferWorker.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "RequestKeyFrameGeneratorFilter.h"
#include "Video/UseFirstFrameAsBackgroundStrategy.h"
#include "Video/VideoCompositionDemultiplexerProcessingFilterFactory.h"
#include "Video/VideoCompositionFilter.h"
#include "Video/YuvFrameCompositionStrategy.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr std::chrono::microseconds kVideoCompositionMultiplexingMargin{500000};

}  // namespace

VideoCompositionFiltersFactory::Filters VideoCompositionFiltersFactory::CreateVideoCompositionFilters(
    const std::shared_ptr<ISynchronizationService>& synchronizationService,
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::chrono::microseconds& minIntervalBeforeNewKeyFrameRequest, const std::vector<std::string>& tags,
    const std::chrono::microseconds& holdDuration,
    const std::unordered_set<pipeline::MediaProtocol>& acceptedProtocols) const {
    std::vector<std::string> allTags = tags;
    allTags.emplace_back("VideoComposition");
    const auto demultiplexing = std::make_shared<VideoCompositionDemultiplexerProcessingFilterFactory>(
        codecFiltersFactory_, payloadPipelineFactory_, bufferFactory_, payloadFactory_, controlPacketFactory_,
        timeProvider_, synchronizationService, producerConsumerThreadFilterBuilderFactory_,
        payloadDurationDetectionStrategyFactory_, subscription, acceptedProtocols, logger_,
        minIntervalBeforeNewKeyFrameRequest, holdDuration, allTags);
    const auto builder = demultiplexing->CreateBuilder();

    const auto ssrcs = webrtc::StreamHelper::GetSsrcs(subscription);
    TAVRIN_CHECK(!ssrcs.empty(), "A composed stream needs at least one SSRC");
    const pipeline::PayloadIdentifier output(ssrcs.back());
    std::unordered_set<pipeline::PayloadIdentifier> identifiers;
    for (const auto ssrc : ssrcs) {
        identifiers.insert(pipeline::PayloadIdentifier(ssrc));
    }

    Filters filters;
    filters.push_back(
        std::make_shared<DemultiplexerFilter>(builder, ancillaryDataManagerFactory_, mpegTsPacketReader_, logger_));

    const auto worker =
        std::make_shared<MultiplexingPlaybackBufferWorker>(timeProvider_, logger_, true, allTags, identifiers);
    worker->SetHoldDuration(kMultiplexingHoldDuration);
    auto threadBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    threadBuilder.SetBufferWorker(worker).SetQueueSizeManager(
        std::make_shared<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager>(
            holdDuration + kVideoCompositionMultiplexingMargin));
    for (const auto& tag : allTags) {
        threadBuilder.AddTag(tag);
    }
    const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> multiplexer = threadBuilder.BuildFilter();
    filters.push_back(multiplexer);

    const auto composition = std::make_shared<VideoCompositionFilter>(
        timeProvider_, controlPacketFactory_,
        std::make_shared<YuvFrameCompositionStrategy>(
            bufferFactory_,
            std::make_shared<PictureInPictureInsertionInfoStrategy>(kMaximalRelativeThumbnailHeight,
                                                                    FramePosition::kDefaultPosition, boost::none),
            std::make_shared<UseFirstFrameAsBackgroundStrategy>()),
        output);
    composition->SetOrderingIndex(output, 0);
    filters.push_back(composition);
    // A source's first frame has no predecessor to take a duration from, and the encoder refuses frames
    // without one: they are dropped here rather than thrown out of the multiplexing thread.
    filters.push_back(std::make_shared<pipeline::DropPayloadFilter>(
        [](const std::shared_ptr<pipeline::Payload>& payload) {
            return payload->GetMediaType() == pipeline::MediaType::kVideo &&
                   (payload->GetDuration().count() <= 0 ||
                    payload->GetDuration() == pipeline::Payload::kDurationNotSet);
        },
        logger_, std::vector<std::string>{"video composition", "zero duration dropper"}));
    filters.push_back(
        std::make_shared<RequestKeyFrameGeneratorFilter>(kKeyFrameRequestPeriod, controlPacketFactory_, timeProvider_));

    EncoderOptions options;
    options.bitRate = system::BitsPerSecond(kOutputBitRate);
    options.encoderType = EncoderType::none;
    options.optimizeForSpeed = false;
    options.multiThreaded = true;
    options.generateRtpTimeStamps = true;
    for (auto& filter :
         codecFiltersFactory_->CreateVideoEncoderFilters(multiplexer, pipeline::MediaProtocol::kI420,
                                                         pipeline::MediaProtocol::kVp8, output, options, boost::none)) {
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
