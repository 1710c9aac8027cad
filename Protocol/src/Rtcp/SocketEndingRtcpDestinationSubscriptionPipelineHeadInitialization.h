#pragma once

#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Rtcp/SocketEndingRtcpPipelineGate.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The send pipelines of a sending leg that end at the connection's socket: the head gets its pieces
// once the media description's handshakes are done (the completion runs on the thread of the last
// handshake event), or at once when it comes after them.
class SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization final
    : public IRtcpDestinationSubscriptionPipelineHeadInitialization {
public:
    // Constructs, then initializes for the media description's index; a failed check
    // ("threadsafeDispatcher needs to be valid") without a live dispatcher.
    static std::shared_ptr<SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
        const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IHandshakeStatus>& handshakeStatus, const std::shared_ptr<logging::Logger>& logger);

    explicit SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        std::shared_ptr<SocketEndingRtcpPipelineGate> gate);

    void Initialize(size_t mediaIndex);

    void Print(std::ostream* stream) const override;
    void InitializeSubscriptionPipelineHead(
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const PipelineInitializationCallback& callback) override;

private:
    const std::shared_ptr<SocketEndingRtcpPipelineGate> gate_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
