#include "Webrtc/RtcpHeadInitializationFactoryAdapter.h"

namespace tavrin {
namespace webrtc {

RtcpHeadInitializationFactoryAdapter::RtcpHeadInitializationFactoryAdapter(
    const std::shared_ptr<const protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory>& factory)
    : factory_(factory) {}

bool RtcpHeadInitializationFactoryAdapter::TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>* initialization) const {
    return factory_->TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        localMedia, dispatcher, socketManager, stunConnectionCollection, selectionStrategy, dtlsContextManager, logger,
        initialization);
}

std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
RtcpHeadInitializationFactoryAdapter::CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
    const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        localMedia, dispatcher, socketManager, stunConnectionCollection, selectionStrategy, dtlsContextManager,
        firstValidPacketNotifier, logger);
}

std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
RtcpHeadInitializationFactoryAdapter::CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
    uint32_t ssrc, std::size_t mediaIndex,
    const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& /*ntpTimeStampConverters*/,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        {protocol::rtcp::SsrcAndMediaIndex{protocol::rtp::parsing::RtpSsrc(ssrc), mediaIndex}}, sourceSubscription,
        dispatcher, logger);
}

std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>
RtcpHeadInitializationFactoryAdapter::CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
    const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& sourceOrigin,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(sourceOrigin, dispatcher,
                                                                                             logger);
}

}  // namespace webrtc
}  // namespace tavrin
