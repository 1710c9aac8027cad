/*
 * Presents an RtpSendPipelineFactory through IRtpStreamDestinationFactory, the interface that
 * RtpStreamDestinationPipelineFactory draws its destinations from. Pipelines come first, one call
 * for each pair of SSRCs, ending either in a socket or in a message source. The map of finished
 * pipelines then goes to the subscription adapter, which ties them to one message destination and
 * returns the disposable for that tie. The wrapped factory is the only member.
 */
#pragma once

#include "Protocol/Rtp/RtpSendPipelineFactory.h"
#include "Webrtc/IRtpStreamDestinationFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The media-stream builder's RTP destination factory over the protocol module's send pipelines, which
// end in a socket or in an in-process stream source.
class RtpStreamDestinationFactoryAdapter final : public IRtpStreamDestinationFactory {
public:
    explicit RtpStreamDestinationFactoryAdapter(std::shared_ptr<const protocol::rtp::RtpSendPipelineFactory> factory);

    // The two SSRCs share one type, and so do the three media sections, so swapped arguments
    // compile silently: stream comes before local, and local before remote.
    std::shared_ptr<Pipeline> CreateSocketEndingRtpStreamDestinationPipeline(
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
        const std::shared_ptr<logging::Logger>& logger) const override;

    // Needs no timer, socket, STUN, DTLS or payload filter arguments, since the RTP ends in
    // messageSource within the process.
    std::shared_ptr<Pipeline> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
        const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t streamSsrc, uint32_t localSsrc,
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::string& timeSeriesNamespace, const std::shared_ptr<logging::Logger>& logger) const override;

    // Binds to an rvalue only, so callers must std::move the map and not rely on its contents
    // afterwards.
    std::unique_ptr<disposable::IDisposable> CreateStreamSubscriptionToRtpPipelinesAdapter(
        const std::shared_ptr<protocol::rtp::IRtpMessageDestination>& destination,
        PipelineMap&& pipelines) const override;

private:
    const std::shared_ptr<const protocol::rtp::RtpSendPipelineFactory> factory_;
};

}  // namespace webrtc
}  // namespace tavrin
