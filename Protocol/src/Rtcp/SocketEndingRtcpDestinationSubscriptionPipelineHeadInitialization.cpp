#include "Rtcp/SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization>
SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::
    CreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
        const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IHandshakeStatus>& handshakeStatus, const std::shared_ptr<logging::Logger>& logger) {
    auto initialization = std::make_shared<SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization>(
        std::make_shared<SocketEndingRtcpPipelineGate>(
            dispatcher, sdpMedia, dtlsContextRetrieverFactory, rtcpDestinationFactory, socketManager,
            stunConnectionCollection, activeStunConnectionSelectionStrategy, dtlsContextManager, handshakeStatus,
            logger, SocketEndingRtcpPipelineGate::Completion::kOnEventThread));
    initialization->Initialize(sdpMedia->GetIndexInParentSdp());
    return initialization;
}

SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::
    SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        std::shared_ptr<SocketEndingRtcpPipelineGate> gate)
    : gate_(std::move(gate)) {}

void SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::Initialize(size_t mediaIndex) {
    gate_->Initialize(mediaIndex);
}

void SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::Print(std::ostream* stream) const {
    *stream << "SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization[ThreadSafeDispatcher=";
    gate_->PrintDispatcher(stream);
    *stream << "]";
}

void SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::InitializeSubscriptionPipelineHead(
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const PipelineInitializationCallback& callback) {
    gate_->SetDelivery(
        [callback, destinationSubscription, sourceSubscription](const SocketEndingRtcpPipelineGate::Pieces& pieces) {
            callback(destinationSubscription, sourceSubscription, pieces.dtlsContextRetriever, pieces.dispatcher,
                     pieces.dispatchingFilter, {pieces.droppingFilter}, {pieces.destination});
        });
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
