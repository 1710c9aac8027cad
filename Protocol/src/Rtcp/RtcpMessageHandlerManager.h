#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Protocol/Rtcp/IRtcpMessageHandler.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Entry of every RTCP datagram of a peer connection: drops them until the DTLS context manager knows
// the description, then forwards those of address pairs with a STUN connection to the connection's
// message handler. Fires the ready event, with the connection's socket, once the STUN connection and
// (where the description expects it) the DTLS handshake of the RTCP component are done.
class RtcpMessageHandlerManager : public std::enable_shared_from_this<RtcpMessageHandlerManager> {
public:
    using ReadyEvent = event::EventHandler<const network::SocketId&>;

    static std::shared_ptr<RtcpMessageHandlerManager> CreateRtcpMessageHandlerManager(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IHandshakeStatus>& handshakeStatus,
        const std::shared_ptr<IRtcpMessageHandler>& messageHandler,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    RtcpMessageHandlerManager(const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
                              const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
                              const std::shared_ptr<IHandshakeStatus>& handshakeStatus,
                              const std::shared_ptr<IRtcpMessageHandler>& messageHandler,
                              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<logging::Logger>& logger);
    ~RtcpMessageHandlerManager();

    // Arms the initialisation: it completes when the description's handshake flags are known.
    void Initialize();

    void HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void HandleStunNewConnectionEvent(const std::shared_ptr<stun::StunConnection>& connection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleDtlsHandshakeCompleteHandler(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<dtls::DtlsContextInformation>& context);

    const std::shared_ptr<ReadyEvent>& GetReadyToReceiveRtcpPacketsEventHandler() const { return readyEvent_; }

private:
    void CompleteInitialization(const std::vector<bool>& dtlsExpected);

    const std::shared_ptr<stun::StunConnectionCollection> stunConnections_;
    const std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager_;
    const std::shared_ptr<IHandshakeStatus> handshakeStatus_;
    const std::shared_ptr<IRtcpMessageHandler> messageHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<ReadyEvent> readyEvent_;
    disposable::DisposableList registrations_;
    threading::ThreadAsserter threadAsserter_;
    std::atomic<bool> initialized_{false};
    std::unique_ptr<threading::IUniqueFuture<void>> continuation_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
