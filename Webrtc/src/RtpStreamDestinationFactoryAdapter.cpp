#include "Webrtc/RtpStreamDestinationFactoryAdapter.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"

namespace tavrin {
namespace webrtc {

RtpStreamDestinationFactoryAdapter::RtpStreamDestinationFactoryAdapter(
    std::shared_ptr<const protocol::rtp::RtpSendPipelineFactory> factory)
    : factory_(std::move(factory)) {
    TAVRIN_CHECK(factory_ != nullptr, "No RTP send pipeline factory");
}

std::shared_ptr<IRtpStreamDestinationFactory::Pipeline>
RtpStreamDestinationFactoryAdapter::CreateSocketEndingRtpStreamDestinationPipeline(
    const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t streamSsrc, uint32_t localSsrc,
    const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const PayloadFilterList& finalPayloadFilters,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateSocketEndingPipeline(
        subscriptionId, protocol::rtp::parsing::RtpSsrc(streamSsrc), protocol::rtp::parsing::RtpSsrc(localSsrc),
        streamMedia, localMedia, remoteMedia, timerFactory, socketManager, selectionStrategy, finalPayloadFilters,
        rtpTimeSeriesBuilderFactory ? rtpTimeSeriesBuilderFactory->GetTimeSeriesBuilderFactory() : nullptr,
        dtlsContextManager, logger);
}

std::shared_ptr<IRtpStreamDestinationFactory::Pipeline>
RtpStreamDestinationFactoryAdapter::CreateStreamEndingRtpStreamDestinationPipeline(
    const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
    const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t streamSsrc, uint32_t localSsrc,
    const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::string& timeSeriesNamespace, const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateStreamEndingPipeline(
        messageSource, subscriptionId, protocol::rtp::parsing::RtpSsrc(streamSsrc),
        protocol::rtp::parsing::RtpSsrc(localSsrc), streamMedia, localMedia, remoteMedia,
        rtpTimeSeriesBuilderFactory ? rtpTimeSeriesBuilderFactory->CreateDescendantNamespaceFactory(timeSeriesNamespace)
                                          ->GetTimeSeriesBuilderFactory()
                                    : nullptr,
        logger);
}

std::unique_ptr<disposable::IDisposable>
RtpStreamDestinationFactoryAdapter::CreateStreamSubscriptionToRtpPipelinesAdapter(
    const std::shared_ptr<protocol::rtp::IRtpMessageDestination>& destination, PipelineMap&& pipelines) const {
    protocol::rtp::RtpSendPipelineFactory::PipelinesBySsrc bySsrc;
    bySsrc.reserve(pipelines.size());
    for (auto& entry : pipelines) {
        bySsrc.emplace(protocol::rtp::parsing::RtpSsrc(entry.first), std::move(entry.second));
    }
    return factory_->CreateSubscriptionRouter(destination, bySsrc);
}

}  // namespace webrtc
}  // namespace tavrin
