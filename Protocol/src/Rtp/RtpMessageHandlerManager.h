#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Rtp/IRtpMessageHandler.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Rtp/HandshakeStatus.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Entry of every RTP datagram of one socket registry: drops them until the DTLS context manager knows
// which media sections expect DTLS, then hands those of address pairs with a STUN connection, without
// copying, to the RTP message handler. Raises the ready-to-receive-RTP-packets event, with the STUN
// connection's socket, whenever all expected handshakes (STUN, and DTLS of component 1 where a
// section expects it) are done. Runs on the socket's strand (checked, log only).
class RtpMessageHandlerManager : public IFirstValidPacketNotifier,
                                 public std::enable_shared_from_this<RtpMessageHandlerManager> {
public:
    using ReadyToReceiveRtpPacketsEvent = event::EventHandler<const network::SocketId&>;

    // The only way managers are made: constructed, owned and initialised.
    static std::shared_ptr<RtpMessageHandlerManager> CreateRtpMessageHandlerManager(
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<HandshakeStatus>& handshakeStatus,
        const std::shared_ptr<IRtpMessageHandler>& rtpMessageHandler,
        const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    RtpMessageHandlerManager(const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
                             const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
                             const std::shared_ptr<HandshakeStatus>& handshakeStatus,
                             const std::shared_ptr<IRtpMessageHandler>& rtpMessageHandler,
                             const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<logging::Logger>& logger);
    ~RtpMessageHandlerManager() override;

    // Arms the initialisation on the DtlsHandshakeExpected future; needs shared ownership.
    void Initialize();

    void HandleMessage(const memory::Buffer2View<uint8_t*>& view,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);

    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) override;

    // Datagrams of address pairs without a STUN connection are handed on too, until every result is
    // disposed (or destroyed). Any thread.
    std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection();

    void HandleStunNewConnectionEvent(const std::shared_ptr<stun::StunConnection>& stunConnection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleDtlsHandshakeCompleteHandler(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<dtls::DtlsContextInformation>& dtlsContextInformation);

    const std::shared_ptr<ReadyToReceiveRtpPacketsEvent>& GetReadyToReceiveRtpPacketsEventHandler() const {
        return readyToReceiveRtpPacketsEventHandler_;
    }

private:
    void CompleteInitialization(const std::vector<bool>& dtlsHandshakeExpected);

    const std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection_;
    const std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager_;
    const std::shared_ptr<HandshakeStatus> handshakeStatus_;
    const std::shared_ptr<IRtpMessageHandler> rtpMessageHandler_;
    const std::shared_ptr<IFirstValidPacketNotifier> firstValidPacketNotifier_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<ReadyToReceiveRtpPacketsEvent> readyToReceiveRtpPacketsEventHandler_;
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<threading::IUniqueFuture<void>> dtlsHandshakeExpectedContinuation_;
    // Written by the continuation, read on the strand.
    std::atomic<bool> isInitialized_{false};
    // How many switches are on; shared with their disposables, which may outlive the manager.
    const std::shared_ptr<std::atomic<uint32_t>> acceptWithoutStunConnection_ =
        std::make_shared<std::atomic<uint32_t>>(0);
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
