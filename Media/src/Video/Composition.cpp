#include "Video/Composition.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MuteDetectionFilter.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/Video/CompositionStrategyFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Sdp/ISdpObjectFactory.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "SetNewTimeStampFilter.h"
#include "Video/VideoCompositionFilter.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <unordered_set>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr size_t kCompositionCnameLength = 16;

protocol::sdp::SdpMediaSsrc CompositionSsrcOf(const VideoCompositionFilter& filter) {
    const uint64_t value = filter.GetBackgroundSsrc().GetValue();
    if (value > UINT32_MAX) {
        std::ostringstream printed;
        filter.Print(&printed);
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert payload identifier [" << value << "] to SdpMediaSsrc. From ["
                                                                            << printed.str() << "]");
        return 0;
    }
    return static_cast<protocol::sdp::SdpMediaSsrc>(value);
}

}  // namespace

Composition::Composition(
    const CompositionIdentifier& identifier,
    const std::shared_ptr<CompositionStrategyFactory>& compositionStrategyFactory,
    const std::shared_ptr<ProcessedStreamFactory>& processedStreamFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<pipeline::PayloadFactory>& /*payloadFactory*/,
    const std::shared_ptr<environment::ITimeProvider>& /*timeProvider*/,
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& sdpObjectFactory,
    const std::shared_ptr<MuteDetectionFilterFactory>& muteDetectionFilterFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
    const std::shared_ptr<MediaSourceRenderDeviceAdapter>& mediaSourceAdapter,
    const std::shared_ptr<PayloadIdentifierFilter>& identifierFilter,
    const std::shared_ptr<VideoCompositionFilter>& videoCompositionFilter,
    const std::shared_ptr<SetNewTimeStampFilter>& newTimeStampFilter, const std::shared_ptr<Options>& options)
    : identifier_(identifier),
      compositionStrategyFactory_(compositionStrategyFactory),
      processedStreamFactory_(processedStreamFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      sdpObjectFactory_(sdpObjectFactory),
      muteDetectionFilterFactory_(muteDetectionFilterFactory),
      logger_(logger),
      ssrcGenerator_(ssrcGenerator),
      mediaSourceAdapter_(mediaSourceAdapter),
      identifierFilter_(identifierFilter),
      videoCompositionFilter_(videoCompositionFilter),
      newTimeStampFilter_(newTimeStampFilter),
      compositionSsrc_(CompositionSsrcOf(*videoCompositionFilter)),
      options_(options) {}

pipeline::PayloadIdentifier Composition::GetSsrc(const InputStreamInfo& info) const {
    if (info.replacementSsrc) {
        return *info.replacementSsrc;
    }
    return pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(info.stream));
}

void Composition::UpdatePayloadIdentifierFilter() const {
    PayloadIdentifierFilter::Identifiers identifiers;
    for (const auto& entry : inputStreams_) {
        identifiers.insert(GetSsrc(entry.second));
    }
    identifierFilter_->SetPayloadIdentifiersToPassThrough(identifiers);
}

void Composition::CreateCompositionStream(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) {
    const auto sdp = subscription->GetSdp();
    const std::string cname = sdpObjectFactory_->GetCnameGenerator()->Generate(kCompositionCnameLength);
    const auto builder = sdpObjectFactory_->GetSdpBuilderFactory()->CreateSdpBuilder();
    builder->WithSdp(sdp);
    sdpObjectFactory_->GetSdpAdjuster()->UpdateSdpWithSsrcsAndCname(
        builder, {{protocol::sdp::SdpMediaValueType::kVideo, {compositionSsrc_}}}, cname);
    const auto stream = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(builder->BuildSdp());
    processedStreamFactory_->AttachMediaSourceToStream(mediaSourceAdapter_, stream);
    compositionStream_ = stream;
    TAVRIN_LOG(logger_, Info) << "Composition stream [id=" << stream->GetStreamId()
                              << "] for Composition [id=" << identifier_.GetValue() << "] created";
}

void Composition::AttachStreamToCompositionStream(const std::shared_ptr<webrtc::IStreamOrigin>& stream,
                                                  uint32_t orderingIndex,
                                                  const boost::optional<FrameInsertionInfo>& frameInsertionInfo) {
    const auto subscription = processedStreamFactory_->CreateBoundStreamSubscription(stream);
    if (!compositionStream_) {
        CreateCompositionStream(subscription);
    }
    const auto streamId = stream->GetStreamId();
    const bool attachedBefore = inputStreams_.count(streamId) != 0;
    boost::optional<pipeline::PayloadIdentifier> replacementSsrc;
    pipeline::PayloadIdentifier ssrc;
    if (attachedBefore) {
        replacementSsrc = pipeline::PayloadIdentifier(ssrcGenerator_->Generate());
        ssrc = *replacementSsrc;
    } else {
        ssrc = pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(stream));
    }
    videoCompositionFilter_->SetOrderingIndex(ssrc, orderingIndex);
    const uint32_t firstClockRate = webrtc::StreamHelper::GetFirstClockRate(stream);
    const auto clockRates = webrtc::StreamHelper::GetClockRates(stream);

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    if (replacementSsrc) {
        builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(*replacementSsrc));
    }
    builder->AddFilter(identifierFilter_);
    builder->AddFilter(muteDetectionFilterFactory_->Create());
    builder->AddFilter(videoCompositionFilter_);
    builder->AddFilter(newTimeStampFilter_);
    builder->AddFilter(processedStreamFactory_->CreateRtpTimeStampFromTimeStampFilter(firstClockRate, clockRates));
    builder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(std::weak_ptr<IRenderDevice>(mediaSourceAdapter_)));
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline =
        builder->BuildPayloadPipeline();
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [pipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            pipeline->ApplyFilters(payload);
            return true;
        },
        "Composition"));

    // After the stream's earlier attachments: the hint keeps equivalent entries in attachment order.
    const auto range = inputStreams_.equal_range(streamId);
    auto last = range.first;
    for (auto it = range.first; it != range.second; ++it) {
        last = it;
    }
    InputStreamInfo info{stream, orderingIndex, frameInsertionInfo, replacementSsrc};
    if (range.first == range.second) {
        inputStreams_.emplace(streamId, std::move(info));
    } else {
        inputStreams_.emplace_hint(last, streamId, std::move(info));
    }
    UpdatePayloadIdentifierFilter();
    if (frameInsertionInfo && !attachedBefore) {
        TryUpdateFrameInsertionInfo(streamId, *frameInsertionInfo);
    }
    TAVRIN_LOG(logger_, Info) << "Stream [id=" << streamId << ", ssrc=" << ssrc
                              << "] is attached to Composition [id=" << identifier_.GetValue() << "]";
}

IComposition::InputStreams::iterator Composition::FindEarliest(const protocol::rtp::StreamIdentifier& stream) {
    // Entries of one key are adjacent, the earlier attachments first.
    const auto range = inputStreams_.equal_range(stream);
    return range.first == range.second ? inputStreams_.end() : range.first;
}

bool Composition::TryUpdateStreamOrderingIndex(const protocol::rtp::StreamIdentifier& stream, uint32_t orderingIndex) {
    const auto entry = FindEarliest(stream);
    if (entry == inputStreams_.end()) {
        return false;
    }
    entry->second.orderingIndex = orderingIndex;
    videoCompositionFilter_->SetOrderingIndex(GetSsrc(entry->second), orderingIndex);
    return true;
}

bool Composition::TryUpdateFrameInsertionInfo(const protocol::rtp::StreamIdentifier& stream,
                                              const FrameInsertionInfo& frameInsertionInfo) {
    const auto entry = FindEarliest(stream);
    if (entry == inputStreams_.end()) {
        return false;
    }
    entry->second.frameInsertionInfo = frameInsertionInfo;
    auto options = std::make_shared<Options>(*options_);
    if (!options->customFramePositions) {
        options->customFramePositions.emplace();
    }
    (*options->customFramePositions)[GetSsrc(entry->second)] = frameInsertionInfo;
    UpdateOptions(options);
    return true;
}

void Composition::UpdateOptions(const std::shared_ptr<Options>& options) {
    // The strategy is built first, so options it refuses leave the composition as it was.
    const auto strategy = compositionStrategyFactory_->CreateCompositionStrategy(*options);
    options_ = options;
    videoCompositionFilter_->SetFrameCompositionStrategy(strategy);
}

bool Composition::TryRemoveStreamFromComposition(const protocol::rtp::StreamIdentifier& stream) {
    const auto entry = FindEarliest(stream);
    if (entry == inputStreams_.end()) {
        TAVRIN_LOG(logger_, Warn) << "Unable to remove Stream [id=" << stream
                                  << "] from Composition [id=" << identifier_.GetValue() << "]";
        return false;
    }
    const auto ssrc = GetSsrc(entry->second);
    inputStreams_.erase(entry);
    UpdatePayloadIdentifierFilter();
    videoCompositionFilter_->RemoveSource(ssrc);
    TAVRIN_LOG(logger_, Info) << "Stream [id=" << stream << ", ssrc=" << ssrc
                              << "] is removed from Composition [id=" << identifier_.GetValue() << "]";
    return true;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
