#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Rtcp/SocketEndingRtcpPipelineGate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The send pipeline of a receiving leg that ends at the connection's socket: the head gets its
// pieces once the media description's handshakes are done (the completion runs on the dispatcher),
// and the SSRC of every incoming stream as its first valid RTP packet arrives. SSRCs that arrive
// before the head's handler are kept (at most kMaximumPendingSsrcs) and given to it when it comes.
class SocketEndingRtcpDestinationOriginPipelineHeadInitialization final
    : public IRtcpDestinationOriginPipelineHeadInitialization,
      public std::enable_shared_from_this<SocketEndingRtcpDestinationOriginPipelineHeadInitialization> {
public:
    static constexpr size_t kMaximumPendingSsrcs = 64;

    // Constructs, then initializes for the media description's index; a failed check
    // ("threadsafeDispatcher needs to be valid") without a live dispatcher.
    static std::shared_ptr<SocketEndingRtcpDestinationOriginPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
        const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IHandshakeStatus>& handshakeStatus, const std::shared_ptr<logging::Logger>& logger);

    SocketEndingRtcpDestinationOriginPipelineHeadInitialization(std::shared_ptr<SocketEndingRtcpPipelineGate> gate,
                                                                std::shared_ptr<logging::Logger> logger);

    void Initialize(const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier, size_t mediaIndex);

    void Print(std::ostream* stream) const override;
    void InitializeOriginPipelineHead(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                      const PipelineInitializationCallback& callback) override;
    void ProvideNewSsrcHandler(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                               const NewSsrcHandler& handler) override;

private:
    struct PendingSsrc {
        rtp::parsing::RtpSsrc ssrc;
        uint64_t mediaIndex;
    };

    void HandleFirstValidRtpPacketEvent(const rtp::RtpMessageHandlerSourceKey& key, size_t mediaIndex);

    const std::shared_ptr<SocketEndingRtcpPipelineGate> gate_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrations_;
    std::mutex lock_;
    std::function<void(rtp::parsing::RtpSsrc, uint64_t)> newSsrcHandler_;
    std::vector<PendingSsrc> pendingSsrcs_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
