#pragma once

#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadInitializationFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The media-stream builder's view of the RTCP subsystem's head initialisation factory.
class RtcpHeadInitializationFactoryAdapter final : public IRtcpDestinationPipelineHeadInitializationFactory {
public:
    explicit RtcpHeadInitializationFactoryAdapter(
        const std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>& factory);

    bool TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>* initialization)
        const override;

    std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        uint32_t ssrc, std::size_t mediaIndex,
        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& sourceOrigin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory> factory_;
};

}  // namespace webrtc
}  // namespace tavrin
