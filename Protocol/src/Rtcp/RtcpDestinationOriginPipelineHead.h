#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRelayBitRateControllerFactory.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/IStreamOriginSsrcStatisticsCreator.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/RtcpPipelineRetriever.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtcp/RtcpDestinationFactory.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Everything on the RTCP send side of one receiving leg: builds the leg's send pipeline once its
// initialization supplies the end pieces, hands it to the leg's pipeline retriever on the
// pipeline's dispatcher, keeps the leg's origin adapter, and gives every announced SSRC its
// statistics and every video SSRC of its media description a bit-rate controller. The
// initialization future is resolved once the pipeline is in place, failed with "Unable to
// initialize pipeline" when an attempt fails; the first outcome counts.
class RtcpDestinationOriginPipelineHead final : public disposable::IWrappableInDisposable,
                                                public std::enable_shared_from_this<RtcpDestinationOriginPipelineHead> {
public:
    using Pipeline = RtcpDestinationFactory::Pipeline;
    using Filter = IRtcpDestinationOriginPipelineHeadInitialization::Filter;

    // How long the initializing thread waits for the hand-over of the pipeline on its dispatcher.
    static constexpr std::chrono::microseconds kHandOverTimeout{5000000};

    static std::shared_ptr<RtcpDestinationOriginPipelineHead> CreateRtcpDestinationOriginPipelineHead(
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
        std::chrono::microseconds handOverTimeout = kHandOverTimeout);

    RtcpDestinationOriginPipelineHead(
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
        std::chrono::microseconds handOverTimeout);

    std::shared_ptr<threading::ISharedFuture<void>> GetInitializationFuture() const { return initializationFuture_; }

private:
    void Initialize(const std::shared_ptr<IRtcpDestinationOrigin>& origin);
    void HandleInitialization(
        const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<Filter>> firstFilters,
        std::initializer_list<std::shared_ptr<Filter>> secondFilters);
    // False, with the reason reported (log only), when the pipeline cannot be built or handed over.
    bool TryInitialize(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                       const std::shared_ptr<threading::IDispatcher>& dispatcher,
                       const std::shared_ptr<Filter>& dispatchingFilter,
                       std::initializer_list<std::shared_ptr<Filter>> firstFilters,
                       std::initializer_list<std::shared_ptr<Filter>> secondFilters,
                       std::shared_ptr<sdp::SdpMedia>* localSdpMedia);
    bool TryInitializePipeline(
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<Filter>& dispatchingFilter, std::initializer_list<std::shared_ptr<Filter>> firstFilters,
        std::initializer_list<std::shared_ptr<Filter>> secondFilters, std::shared_ptr<Pipeline>* pipeline);
    void HandleNewSsrc(const std::shared_ptr<IRtcpDestinationOrigin>& origin, rtp::parsing::RtpSsrc ssrc,
                       uint64_t mediaIndex);
    void HandleNewVideoSsrc(rtp::parsing::RtpSsrc ssrc, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                            const std::shared_ptr<IRtcpDestinationOrigin>& origin);

    const std::shared_ptr<RtcpDestinationFactory> destinationFactory_;
    // The leg's own: its pipeline counts the RTCP it sends under the leg's keys.
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory_;
    const rtp::StreamIdentifier streamIdentifier_;
    const parsing::RtcpSenderSsrc senderSsrc_;
    const std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization> initialization_;
    const std::weak_ptr<sdp::SdpMedia> localSdpMedia_;
    const std::weak_ptr<sdp::SdpMedia> remoteSdpMedia_;
    const std::shared_ptr<RtcpPipelineRetriever> pipelineRetriever_;
    const std::shared_ptr<IStreamOriginSsrcStatisticsCreator> statisticsCreator_;
    const std::shared_ptr<IRelayBitRateControllerFactory> bitRateControllerFactory_;
    const std::shared_ptr<ISenderReportResponder> senderReportResponder_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::chrono::microseconds handOverTimeout_;
    const std::shared_ptr<threading::IPromise<void>> initializationPromise_;
    const std::shared_ptr<threading::ISharedFuture<void>> initializationFuture_;
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<Pipeline> pipeline_;
    std::unique_ptr<disposable::IDisposable> adapter_;
    bool initialized_ = false;
    std::vector<rtp::parsing::RtpSsrc> pendingVideoSsrcs_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
