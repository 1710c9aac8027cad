#include "Rtcp/RtcpDestinationOriginPipelineHead.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<RtcpDestinationOriginPipelineHead>
RtcpDestinationOriginPipelineHead::CreateRtcpDestinationOriginPipelineHead(
    const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
    const rtp::StreamIdentifier& streamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
    const std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<RtcpPipelineRetriever>& pipelineRetriever,
    const std::shared_ptr<IStreamOriginSsrcStatisticsCreator>& statisticsCreator,
    const std::shared_ptr<IRelayBitRateControllerFactory>& bitRateControllerFactory,
    const std::shared_ptr<ISenderReportResponder>& senderReportResponder,
    const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger,
    std::chrono::microseconds handOverTimeout) {
    auto head = std::make_shared<RtcpDestinationOriginPipelineHead>(
        destinationFactory, statisticsHandlerFactory, streamIdentifier, senderSsrc, initialization, localSdpMedia,
        remoteSdpMedia, pipelineRetriever, statisticsCreator, bitRateControllerFactory, senderReportResponder,
        futureFactory, logger, handOverTimeout);
    head->Initialize(origin);
    return head;
}

RtcpDestinationOriginPipelineHead::RtcpDestinationOriginPipelineHead(
    const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
    const rtp::StreamIdentifier& streamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
    const std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<RtcpPipelineRetriever>& pipelineRetriever,
    const std::shared_ptr<IStreamOriginSsrcStatisticsCreator>& statisticsCreator,
    const std::shared_ptr<IRelayBitRateControllerFactory>& bitRateControllerFactory,
    const std::shared_ptr<ISenderReportResponder>& senderReportResponder,
    const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger,
    std::chrono::microseconds handOverTimeout)
    : destinationFactory_(destinationFactory),
      statisticsHandlerFactory_(statisticsHandlerFactory),
      streamIdentifier_(streamIdentifier),
      senderSsrc_(senderSsrc),
      initialization_(initialization),
      localSdpMedia_(localSdpMedia),
      remoteSdpMedia_(remoteSdpMedia),
      pipelineRetriever_(pipelineRetriever),
      statisticsCreator_(statisticsCreator),
      bitRateControllerFactory_(bitRateControllerFactory),
      senderReportResponder_(senderReportResponder),
      futureFactory_(futureFactory),
      handOverTimeout_(handOverTimeout),
      initializationPromise_(futureFactory->CreatePromise<void>("")),
      initializationFuture_(initializationPromise_->GetFuture()->Share()),
      logger_(logger) {}

void RtcpDestinationOriginPipelineHead::Initialize(const std::shared_ptr<IRtcpDestinationOrigin>& origin) {
    const std::weak_ptr<RtcpDestinationOriginPipelineHead> weak = shared_from_this();
    initialization_->InitializeOriginPipelineHead(
        origin, [weak](const std::shared_ptr<IRtcpDestinationOrigin>& callbackOrigin,
                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                       const std::shared_ptr<threading::IDispatcher>& dispatcher,
                       const std::shared_ptr<Filter>& dispatchingFilter,
                       std::initializer_list<std::shared_ptr<Filter>> firstFilters,
                       std::initializer_list<std::shared_ptr<Filter>> secondFilters) {
            if (const auto head = weak.lock()) {
                head->HandleInitialization(callbackOrigin, dtlsContextRetriever, dispatcher, dispatchingFilter,
                                           firstFilters, secondFilters);
            }
        });
    initialization_->ProvideNewSsrcHandler(origin, [weak](const std::shared_ptr<IRtcpDestinationOrigin>& callbackOrigin,
                                                          rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex) {
        if (const auto head = weak.lock()) {
            head->HandleNewSsrc(callbackOrigin, ssrc, mediaIndex);
        }
    });
}

void RtcpDestinationOriginPipelineHead::HandleInitialization(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
    std::initializer_list<std::shared_ptr<Filter>> firstFilters,
    std::initializer_list<std::shared_ptr<Filter>> secondFilters) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpDestinationOriginPipelineHead::HandleInitialization");
    if (initialized_) {
        return;
    }
    std::shared_ptr<sdp::SdpMedia> localSdpMedia;
    if (!TryInitialize(origin, dtlsContextRetriever, dispatcher, dispatchingFilter, firstFilters, secondFilters,
                       &localSdpMedia)) {
        initializationPromise_->Fail("Unable to initialize pipeline");
        return;
    }
    initializationPromise_->Resolve();
    for (const auto ssrc : pendingVideoSsrcs_) {
        HandleNewVideoSsrc(ssrc, localSdpMedia, origin);
    }
    pendingVideoSsrcs_.clear();
    initialized_ = true;
}

bool RtcpDestinationOriginPipelineHead::TryInitialize(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
    std::initializer_list<std::shared_ptr<Filter>> firstFilters,
    std::initializer_list<std::shared_ptr<Filter>> secondFilters, std::shared_ptr<sdp::SdpMedia>* localSdpMedia) {
    std::shared_ptr<Pipeline> pipeline;
    if (!TryInitializePipeline(dtlsContextRetriever, dispatchingFilter, firstFilters, secondFilters, &pipeline)) {
        return false;
    }
    pipeline_ = pipeline;
    *localSdpMedia = localSdpMedia_.lock();
    if (*localSdpMedia == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock local SDP media.");
        return false;
    }
    // The new adapter replaces (and so releases) an earlier one.
    adapter_ =
        std::make_unique<disposable::DisposableWrapper<>>(destinationFactory_->CreateStreamOriginToRtcpPipelinesAdapter(
            senderSsrc_, pipelineRetriever_, origin, senderReportResponder_, dispatcher, logger_));

    // The retriever lives on the pipeline's dispatcher: the hand-over runs there, with the pipeline
    // built by this call. A dispatcher that runs it inline has resolved the promise before the wait.
    const auto handedOver = futureFactory_->CreatePromise<void>("");
    const auto retriever = pipelineRetriever_;
    dispatchingFilter->ApplyFilter(nullptr,
                                   [retriever, pipeline, handedOver](const std::shared_ptr<pipeline::Payload>&) {
                                       retriever->SetPipeline(pipeline);
                                       handedOver->Resolve();
                                   });
    return handedOver->GetFuture()->WaitFor(handOverTimeout_) == threading::FutureStatus::Ready;
}

bool RtcpDestinationOriginPipelineHead::TryInitializePipeline(
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<Filter>& dispatchingFilter, std::initializer_list<std::shared_ptr<Filter>> firstFilters,
    std::initializer_list<std::shared_ptr<Filter>> secondFilters, std::shared_ptr<Pipeline>* pipeline) {
    if (remoteSdpMedia_.expired()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock remote SDP media.");
        return false;
    }
    if (localSdpMedia_.expired()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock local SDP media.");
        return false;
    }
    std::shared_ptr<Pipeline> built;
    std::unique_ptr<disposable::IDisposable> registration;
    if (!destinationFactory_->TryCreateRtcpDestinationPipeline(
            RtcpDestinationFactory::DestinationPipelineType::kOrigin, std::nullopt, statisticsHandlerFactory_,
            dtlsContextRetriever, dispatchingFilter, firstFilters, secondFilters, logger_, &built, &registration)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to initialize RTCP Destination Origin Pipeline for [" << *initialization_ << "]");
        return false;
    }
    if (registration != nullptr) {
        disposables_.AddDisposable(std::move(registration));
    }
    *pipeline = std::move(built);
    return true;
}

void RtcpDestinationOriginPipelineHead::HandleNewSsrc(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                                      rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle new ssrc");
    if (remoteSdpMedia_.expired()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock remote SDP media.");
        return;
    }
    const auto localSdpMedia = localSdpMedia_.lock();
    if (localSdpMedia == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to lock local SDP media.");
        return;
    }
    if (auto statistics = statisticsCreator_->CreateIfNotExist(streamIdentifier_, ssrc)) {
        disposables_.AddDisposable(std::move(statistics));
    }
    if (mediaIndex != localSdpMedia->GetIndexInParentSdp() ||
        localSdpMedia->GetMediaLineValue()->GetMediaType() != sdp::SdpMediaValueType::kVideo) {
        return;
    }
    if (pipeline_ != nullptr) {
        HandleNewVideoSsrc(ssrc, localSdpMedia, origin);
    } else {
        pendingVideoSsrcs_.push_back(ssrc);
    }
}

void RtcpDestinationOriginPipelineHead::HandleNewVideoSsrc(rtp::parsing::RtpSsrc ssrc,
                                                           const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                                           const std::shared_ptr<IRtcpDestinationOrigin>& origin) {
    if (auto controller = bitRateControllerFactory_->CreateBitRateControllerForRelay(localSdpMedia, ssrc, senderSsrc_,
                                                                                     origin, pipeline_, logger_)) {
        disposables_.AddDisposable(std::move(controller));
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
