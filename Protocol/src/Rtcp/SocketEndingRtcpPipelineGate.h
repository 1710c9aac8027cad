#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// What the socket-ending pipeline-head initializations share: waits for the media description's
// handshakes (the STUN connection and, where the description expects it, the DTLS handshake of ICE
// component 2), then makes the pieces that end a send pipeline at the socket and hands them to the
// head's delivery, once per stored delivery. Handshakes completed before the listeners exist count.
// Deliveries run outside the lock, so a head may call back in.
class SocketEndingRtcpPipelineGate : public std::enable_shared_from_this<SocketEndingRtcpPipelineGate> {
public:
    struct Pieces {
        std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever;
        std::shared_ptr<threading::IDispatcher> dispatcher;
        std::shared_ptr<RtcpPayloadFilter> dispatchingFilter;
        std::shared_ptr<RtcpPayloadFilter> droppingFilter;
        std::shared_ptr<RtcpPayloadFilter> destination;
    };
    using Delivery = std::function<void(const Pieces& pieces)>;

    // Where the completion runs: handed to the dispatcher, or on the thread of the handshake event.
    enum class Completion : uint8_t { kOnDispatcher, kOnEventThread };

    SocketEndingRtcpPipelineGate(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                 const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
                                 std::shared_ptr<const IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory,
                                 std::shared_ptr<const RtcpDestinationFactory> rtcpDestinationFactory,
                                 std::shared_ptr<network::ISocketManager> socketManager,
                                 std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection,
                                 std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy> selectionStrategy,
                                 std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager,
                                 std::shared_ptr<IHandshakeStatus> handshakeStatus,
                                 std::shared_ptr<logging::Logger> logger, Completion completion);
    ~SocketEndingRtcpPipelineGate();

    // Arms the wait for the DTLS context manager's list of expected handshakes; the listeners are
    // registered on the dispatcher. A failed check ("threadsafeDispatcher needs to be valid") without
    // a live dispatcher. A media index outside the list is reported and nothing is expected.
    void Initialize(size_t mediaIndex);
    // Replaces the head's delivery; it gets the pieces at once when the handshakes are done already.
    void SetDelivery(Delivery delivery);
    // The dispatcher's own print, or "[Expired]".
    void PrintDispatcher(std::ostream* stream) const;

private:
    void RegisterHandshakes(const std::vector<bool>& dtlsHandshakeExpected, size_t mediaIndex);
    void HandleStunNewConnectionEvent(const std::shared_ptr<stun::StunConnection>& connection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleDtlsHandshakeComplete(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void HandleAllHandshakesComplete(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void CompletePipeline(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void TryDeliver();
    bool TryMakePieces(Pieces* pieces) const;

    const std::weak_ptr<threading::IDispatcher> dispatcher_;
    const std::weak_ptr<sdp::SdpMedia> sdpMedia_;
    const std::shared_ptr<const IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory_;
    const std::shared_ptr<const RtcpDestinationFactory> rtcpDestinationFactory_;
    const std::shared_ptr<network::ISocketManager> socketManager_;
    const std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection_;
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy> selectionStrategy_;
    const std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager_;
    const std::shared_ptr<IHandshakeStatus> handshakeStatus_;
    const std::shared_ptr<logging::Logger> logger_;
    const Completion completion_;
    disposable::DisposableList registrations_;

    // Guards the handshake status and everything below.
    mutable std::mutex lock_;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> completedAddressPair_;
    Delivery delivery_;
    // The stored delivery has been given (or is being given) its pieces.
    bool delivered_ = false;
    std::unique_ptr<threading::IUniqueFuture<void>> pendingContinuation_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
