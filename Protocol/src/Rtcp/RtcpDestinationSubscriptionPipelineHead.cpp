#include "Rtcp/RtcpDestinationSubscriptionPipelineHead.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Rtcp/StreamSubscriptionToRtcpPipelinesAdapter.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<RtcpDestinationSubscriptionPipelineHead>
RtcpDestinationSubscriptionPipelineHead::CreateRtcpDestinationSubscriptionPipelineHead(
    const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
    const rtp::SubscriptionStreamIdentifier& subscriptionStreamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
    const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
    const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<IStreamSubscriptionSsrcRtcpServices>& ssrcServices,
    const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger) {
    auto head = std::make_shared<RtcpDestinationSubscriptionPipelineHead>(
        destinationFactory, statisticsHandlerFactory, subscriptionStreamIdentifier, senderSsrc, mediaSsrcs,
        initialization, localSdpMedia, remoteSdpMedia, ssrcServices, futureFactory, logger);
    head->Initialize(destinationSubscription, sourceSubscription);
    return head;
}

RtcpDestinationSubscriptionPipelineHead::RtcpDestinationSubscriptionPipelineHead(
    const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
    const rtp::SubscriptionStreamIdentifier& subscriptionStreamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
    const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
    const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<IStreamSubscriptionSsrcRtcpServices>& ssrcServices,
    const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger)
    : destinationFactory_(destinationFactory),
      statisticsHandlerFactory_(statisticsHandlerFactory),
      subscriptionStreamIdentifier_(subscriptionStreamIdentifier),
      senderSsrc_(senderSsrc),
      mediaSsrcs_(mediaSsrcs),
      initialization_(initialization),
      localSdpMedia_(localSdpMedia),
      remoteSdpMedia_(remoteSdpMedia),
      ssrcServices_(ssrcServices),
      initializationPromise_(futureFactory->CreatePromise<void>("")),
      initializationFuture_(initializationPromise_->GetFuture()->Share()),
      logger_(logger) {}

void RtcpDestinationSubscriptionPipelineHead::Initialize(
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription) {
    const std::weak_ptr<RtcpDestinationSubscriptionPipelineHead> weak = shared_from_this();
    initialization_->InitializeSubscriptionPipelineHead(
        destinationSubscription, sourceSubscription,
        [weak](const std::shared_ptr<IRtcpDestinationSubscription>& destination,
               const std::shared_ptr<IRtcpSourceSubscription>& source,
               const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
               const std::shared_ptr<threading::IDispatcher>& dispatcher,
               const std::shared_ptr<Filter>& dispatchingFilter,
               std::initializer_list<std::shared_ptr<Filter>> firstFilters,
               std::initializer_list<std::shared_ptr<Filter>> secondFilters) {
            if (const auto head = weak.lock()) {
                head->InitializePipeline(destination, source, dtlsContextRetriever, dispatcher, dispatchingFilter,
                                         firstFilters, secondFilters);
            }
        });
}

void RtcpDestinationSubscriptionPipelineHead::InitializePipeline(
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
    std::initializer_list<std::shared_ptr<Filter>> firstFilters,
    std::initializer_list<std::shared_ptr<Filter>> secondFilters) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpDestinationSubscriptionPipelineHead::InitializePipeline");
    if (initialized_) {
        return;
    }
    if (!TryInitializePipeline(destinationSubscription, sourceSubscription, dtlsContextRetriever, dispatcher,
                               dispatchingFilter, firstFilters, secondFilters)) {
        initializationPromise_->Fail("Unable to initialize pipeline");
        return;
    }
    initialized_ = true;
    initializationPromise_->Resolve();
}

bool RtcpDestinationSubscriptionPipelineHead::TryInitializePipeline(
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
    std::initializer_list<std::shared_ptr<Filter>> firstFilters,
    std::initializer_list<std::shared_ptr<Filter>> secondFilters) {
    const auto remoteSdpMedia = remoteSdpMedia_.lock();
    if (remoteSdpMedia == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock remote SDP media.");
        return false;
    }
    const auto localSdpMedia = localSdpMedia_.lock();
    if (localSdpMedia == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock local SDP media.");
        return false;
    }
    const bool sendInitialPli = sdp::SdpAccessHelper::ShouldSendInitialPli(localSdpMedia);
    StreamSubscriptionToRtcpPipelinesAdapter::Pipelines pipelines;
    StreamSubscriptionToRtcpPipelinesAdapter::Generators generators;
    for (const sdp::SdpMediaSsrc mediaSsrc : mediaSsrcs_) {
        const rtp::parsing::RtpSsrc ssrc(mediaSsrc);
        std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
        std::unique_ptr<disposable::IDisposable> registration;
        if (!destinationFactory_->TryCreateRtcpDestinationPipeline(
                RtcpDestinationFactory::DestinationPipelineType::kSubscription, ssrc, statisticsHandlerFactory_,
                dtlsContextRetriever, dispatchingFilter, firstFilters, secondFilters, logger_, &pipeline,
                &registration)) {
            TAVRIN_DEBUG_ASSERT(
                false, "Unable to initialize RTCP Destination Subscription Pipeline for [" << *initialization_ << "]");
            return false;
        }
        // An SSRC listed twice keeps its first pipeline and generator.
        pipelines.emplace(ssrc, pipeline);
        if (registration != nullptr) {
            disposables_.AddDisposable(std::move(registration));
        }
        if (auto statistics = ssrcServices_->CreateStatisticsIfNotExist(subscriptionStreamIdentifier_, ssrc)) {
            disposables_.AddDisposable(std::move(statistics));
        }
        if (sendInitialPli && sdp::SdpAccessHelper::CanSsrcReceivePli(mediaSsrc, localSdpMedia)) {
            KeyFrameRequest request;
            request.SenderSsrc = senderSsrc_.ssrcIdentifier;
            request.MediaSsrc = mediaSsrc;
            sourceSubscription->PublishKeyFrameRequest(request);
        }
        std::shared_ptr<IRtcpMessageGenerator> generator;
        if (!ssrcServices_->TryCreateMessageGenerator(localSdpMedia, remoteSdpMedia, subscriptionStreamIdentifier_,
                                                      ssrc, logger_, &generator)) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Unable to get outgoing statistics for [RtpSubscriptionStatisticsLookupKey[Identifier="
                                    << subscriptionStreamIdentifier_.GetValue() << ", Ssrc=" << mediaSsrc << "]]");
            return false;
        }
        generators.emplace(ssrc, generator);
    }
    // The new adapter replaces (and so releases) an earlier one.
    adapter_ = std::make_unique<disposable::DisposableWrapper<>>(
        StreamSubscriptionToRtcpPipelinesAdapter::CreateStreamSubscriptionToRtcpPipelinesAdapter(
            destinationSubscription, pipelines, destinationFactory_->GetRtcpMessageToPipelinePayloadConverter(),
            generators, dispatcher));
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
