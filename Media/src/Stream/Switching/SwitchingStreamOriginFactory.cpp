#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/StreamableCollection.h"
#include "Common/System/Checks.h"
#include "Media/ProcessedStreamException.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Rtp/RenumberingPayloadRewriter.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Stream/Switching/Abr/AbrStrategy.h"
#include "Stream/Switching/Groups/GroupsStrategy.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace {

// The processed copy of an input as it joins its group.
struct GroupLayers {
    std::vector<std::unique_ptr<const abr::StreamContext>> layers;
    groups::GroupType type = groups::GroupType::kOverlap;
};

// A key-frame request on the processed origin goes on to the input, as long as its subscription lives.
std::unique_ptr<disposable::IDisposable> ForwardKeyFrameRequests(
    const std::shared_ptr<webrtc::IStreamOrigin>& processedOrigin,
    const std::shared_ptr<webrtc::IStreamSubscription>& inputSubscription) {
    const std::weak_ptr<webrtc::IStreamSubscription> weak = inputSubscription;
    return processedOrigin->RegisterKeyFrameRequestObserver([weak](const protocol::rtcp::KeyFrameRequest& request) {
        const auto subscription = weak.lock();
        if (subscription == nullptr) {
            return false;
        }
        subscription->PublishKeyFrameRequest(request);
        return true;
    });
}

}  // namespace

SwitchingStreamOriginFactory::~SwitchingStreamOriginFactory() = default;

std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter> SwitchingStreamOriginFactory::CreateRewriter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory) {
    return std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(bufferFactory);
}

void SwitchingStreamOriginFactory::VerifyInputSdp(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) const {
    if (sdp == nullptr || sdp->GetSdpMedias().empty()) {
        TAVRIN_THROW_PROCESSED_STREAM("Input stream must contain media line");
    }
    if (sdp->GetSdpMedias().front()->GetMediaLineValue()->GetFormats().GetList().empty()) {
        TAVRIN_THROW_PROCESSED_STREAM("Input stream must have at least one payload type");
    }
}

SwitchingStreamOriginFactory::Filter SwitchingStreamOriginFactory::CreateDropFilter() const {
    return std::make_shared<pipeline::DropPayloadFilter>(
        [](const std::shared_ptr<pipeline::Payload>& payload) {
            const bool rtp = payload->GetMediaType() == pipeline::MediaType::kRtp;
            TAVRIN_DEBUG_ASSERT(
                rtp, "Wrong mediaType [" << payload->GetMediaType() << "], for payload [" << *payload << "]");
            return !rtp;
        },
        logger_, std::vector<std::string>{"switching stream origin", "non-RTP dropper"});
}

webrtc::StreamListener<std::shared_ptr<pipeline::Payload>> SwitchingStreamOriginFactory::CreateProcessor(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<webrtc::IStreamOrigin>& processedOrigin, const StreamInfo& /*info*/) const {
    auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(CreateDropFilter());
    const pipeline::MediaType mediaType = webrtc::StreamHelper::GetMediaType(subscription);
    const auto payloadTypes = webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription);
    const auto fecOptions =
        protocol::rtp::fec::FecOptions::CreateFecOptions(processedOrigin->GetSdp()->GetSdpMedias().front());
    // The filters convert bytes they share; the factory itself is not changed.
    const auto bufferFactory = std::const_pointer_cast<memory::BufferFactory>(bufferFactory_);
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory = payloadFactory_;
    if (mediaType == pipeline::MediaType::kVideo) {
        builder->AddFilter(
            std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::IBuffer, pipeline::SharedPayloadFlow>>(
                bufferFactory, payloadFactory));
        builder->AddFilter(processedStreamFactory_->GetCodecFiltersFactory()->CreateFragmentMarkerGeneratorFilter(
            payloadTypes, fecOptions));
    }
    builder->AddFilter(
        std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::Buffer2, pipeline::SharedPayloadFlow>>(
            bufferFactory, payloadFactory));
    builder->AddFilter(processedStreamFactory_->CreatePayloadControlKeyFrameFilter(subscription));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(processedOrigin));
    const auto pipeline = builder->BuildPayloadPipeline();
    return [pipeline](const std::shared_ptr<pipeline::Payload>& payload) {
        pipeline->ApplyFilters(payload);
        return true;
    };
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::shared_ptr<webrtc::IStreamOrigin> SwitchingStreamOriginFactory::ConvertStream(
    const SwitchingStreamData& data) const {
    if (data.streams.empty()) {
        TAVRIN_THROW_PROCESSED_STREAM("List of streams must not be empty");
    }
    const uint32_t outputSsrc = ssrcGenerator_->Generate();

    std::unordered_map<groups::Identifier, GroupLayers> groups;
    groups.max_load_factor(1.0f);
    boost::optional<protocol::sdp::SdpMediaValueType> firstKind;
    for (const auto& info : data.streams) {
        const std::shared_ptr<protocol::sdp::Sdp> inputSdp = info->origin->GetSdp();
        VerifyInputSdp(inputSdp);
        const protocol::sdp::SdpMediaValueType kind =
            inputSdp->GetSdpMedias().front()->GetMediaLineValue()->GetMediaType();
        if (!firstKind) {
            firstKind = kind;
        } else if (kind != *firstKind) {
            TAVRIN_THROW_PROCESSED_STREAM("Media types for input streams must be consistent. Found ["
                                          << kind << "] when previous type was [" << *firstKind << "]");
        }

        const auto inputSubscription = streamFactory_->CreateStreamSubscription(info->origin);
        const auto processedOrigin =
            processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(inputSubscription->GetSdp());
        const auto processedSubscription = streamFactory_->CreateStreamSubscription(processedOrigin);
        // The processed subscription is held by the layer: held by its own origin it would keep both
        // alive for good.
        processedOrigin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(inputSubscription));
        processedStreamFactory_->RedirectSenderReports(info->origin, processedOrigin);
        processedStreamFactory_->RedirectTmmbr(processedOrigin, info->origin);
        processedOrigin->AddDisposable(inputSubscription->RegisterRtpMessageHandler(
            CreateProcessor(inputSubscription, processedOrigin, *info), "Switching Stream"));
        processedOrigin->AddDisposable(ForwardKeyFrameRequests(processedOrigin, inputSubscription));

        auto inserted = groups.emplace(info->groupId, GroupLayers{});
        GroupLayers& group = inserted.first->second;
        if (inserted.second) {
            group.type = info->groupType;
        } else if (group.type != info->groupType) {
            std::ostringstream input;
            info->origin->Print(&input);
            TAVRIN_THROW_PROCESSED_STREAM("Input stream [" << input.str() << "] with group id [" << info->groupId
                                                           << "] has inconsistent group type [" << info->groupType
                                                           << "]. Expected group type [" << group.type << "]");
        }
        auto layer = std::make_unique<abr::StreamContext>();
        layer->origin = processedOrigin;
        layer->subscription = processedSubscription;
        layer->bitRateInBitsPerSecond = info->bitRateInBitsPerSecond;
        layer->constantKeyFramePeriod = info->constantKeyFramePeriod;
        layer->dynamicLayer = info->dynamicLayer;
        layer->variableBitRate = info->variableBitRate;
        group.layers.push_back(std::move(layer));

        const auto inputSsrcs = webrtc::StreamHelper::GetSsrcs(info->origin);
        TAVRIN_LOG(logger_, Info) << "Switching Factory mapping input SSRC ["
                                  << logging::MakeStreamableCollection(inputSsrcs) << "] to output SSRC [" << outputSsrc
                                  << "] for input stream [" << *info->origin << "] --> output stream ["
                                  << *processedOrigin << "]";
    }

    const auto description = processedStreamFactory_->ChangeSdpSsrc(data.streams.front()->origin->GetSdp(), outputSsrc);
    const auto fecOptions = protocol::rtp::fec::FecOptions::CreateFecOptions(description->GetSdpMedias().front());
    const auto abrLogger = std::make_shared<logging::Logger>(logger_->GetName() + ":ABR", logger_->GetKey(),
                                                             logger_->IgnoresKeyReduction());

    BaseSwitchingStreamStrategy::CommonServices common;
    common.processedStreamFactory = processedStreamFactory_;
    common.eventHandlerFactory = eventHandlerFactory_;
    common.disposableFactory = disposableFactory_;
    common.bufferFactory = bufferFactory_;
    common.payloadFactory = payloadFactory_;
    common.timeProvider = timeProvider_;
    common.rewriter = rewriter_;
    common.fecOptions = fecOptions;
    const abr::AbrStrategy::Services services{common, threadDispatchedStreamManager_};
    const auto createAbrStrategy = [&](GroupLayers& group) {
        abr::AbrInputData input;
        input.description = description;
        input.outputSsrc = outputSsrc;
        input.contexts = std::move(group.layers);
        input.streamFailureTimeout = data.abrStreamFailureTimeout;
        input.bitRateDecreaseThreshold = data.bitRateDecreaseThreshold;
        input.bitRateIncreaseThreshold = data.bitRateIncreaseThreshold;
        input.isUsedAsOrigin = true;
        return abr::AbrStrategy::Create(input, services, abrLogger);
    };
    if (groups.size() == 1) {
        const auto strategy = createAbrStrategy(groups.begin()->second);
        return streamFactory_->CreateSwitchingStreamOrigin(strategy, abrLogger, boost::none);
    }

    const auto groupLogger = std::make_shared<logging::Logger>(logger_->GetName() + ":Group", logger_->GetKey(),
                                                               logger_->IgnoresKeyReduction());
    groups::GroupsInputData input;
    input.sdp = description;
    input.outputSsrc = outputSsrc;
    input.streamFailureTimeout = data.groupsStreamFailureTimeout;
    input.isUsedAsOrigin = true;
    std::set<system::BitsPerSecond> referenceThresholds;
    const groups::Identifier referenceGroup = groups.begin()->first;
    std::string referenceLayers;
    for (auto& entry : groups) {
        std::ostringstream layers;
        const char* separator = "";
        for (const auto& layer : entry.second.layers) {
            layers << separator << *layer->origin;
            separator = ", ";
        }
        const auto strategy = createAbrStrategy(entry.second);
        const std::set<system::BitsPerSecond> thresholds = strategy->GetBitRateThresholdsOfStaticLayers();
        if (entry.first != referenceGroup && !referenceThresholds.empty()) {
            TAVRIN_DEBUG_ASSERT(thresholds == referenceThresholds,
                                "Group [" << entry.first << "]  with origins  [" << layers.str() << "] and thresholds ["
                                          << logging::MakeStreamableCollection(thresholds)
                                          << "] has different thresholds than Group [" << referenceGroup
                                          << "] with origins [" << referenceLayers << "] and thresholds ["
                                          << logging::MakeStreamableCollection(referenceThresholds) << "]");
        }
        if (referenceThresholds.empty()) {
            referenceThresholds = thresholds;
            referenceLayers = layers.str();
        }
        auto context = std::make_unique<groups::GroupContext>();
        context->groupId = entry.first;
        context->groupType = entry.second.type;
        context->groupInput = switchingGroupInputStreamRegistry_->Register(strategy, boost::none);
        input.groupContexts.push_back(std::move(context));
    }
    const groups::GroupsStrategy::Services groupServices{common, groupSwitchSynchronizerFactory_};
    const auto strategy = std::make_shared<groups::GroupsStrategy>(
        input, groupServices, groupTimeStampCalculationStrategyFactory_, referenceThresholds, groupLogger);
    strategy->Initialize(false);
    return streamFactory_->CreateSwitchingStreamOrigin(strategy, groupLogger, boost::none);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
