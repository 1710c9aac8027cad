#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/IEndpointFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/FutureFactory.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Utility/IManagerFactory.h"
#include "Protocol/Utility/ManagersBySocketId.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocationManager;
class TurnConnectionManager;
class TurnPermissionManager;
class TurnPingManager;
class TurnServer;
class TurnServerManager;

// What the WebRTC layer needs of the TURN client, whose classes stay private to this module: the
// per-socket TURN manager factories, TURN servers on an ICE socket's server manager, and the client of
// one TURN transport socket. Immutable: any thread.
class TurnClientFactory {
public:
    using RelayedAddressListener =
        std::function<void(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                           const std::shared_ptr<network::IpAddress>& relayedAddress, const network::Port& relayedPort,
                           network::ProtocolType transport, const std::shared_ptr<network::IpAddress>& mappedAddress,
                           const network::Port& mappedPort)>;
    using DoneListener = std::function<void()>;
    // A permission was confirmed: the socket that reads and writes that peer through the TURN socket.
    using RelayedSocketListener = std::function<void(const std::shared_ptr<network::ISocketReaderWriter>& relayed)>;

    struct TurnSocketClient {
        std::shared_ptr<ITurnMessageHandler> messageHandler;
        std::shared_ptr<TurnPingManager> pingManager;
        // The relayed-socket listener stays while this is kept.
        std::unique_ptr<disposable::IDisposable> permissionRegistration;
    };

    TurnClientFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                      const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                      const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                      const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                      const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<const utility::IManagerFactory<TurnAllocationManager>> CreateAllocationManagerFactory() const;
    std::shared_ptr<const utility::IManagerFactory<TurnConnectionManager>> CreateConnectionManagerFactory() const;
    std::shared_ptr<const utility::IManagerFactory<TurnPermissionManager>> CreatePermissionManagerFactory() const;
    std::shared_ptr<const utility::IManagerFactory<TurnServerManager>> CreateServerManagerFactory() const;

    // The allocation, connection and permission managers of a TURN transport socket; disposing removes them.
    std::unique_ptr<disposable::IDisposable> RegisterTurnSocketManagers(
        utility::ManagersBySocketId<TurnAllocationManager>& allocations,
        utility::ManagersBySocketId<TurnConnectionManager>& connections,
        utility::ManagersBySocketId<TurnPermissionManager>& permissions, const network::SocketId& turnSocketId) const;
    // The TURN server manager of an ICE socket; disposing removes it.
    std::unique_ptr<disposable::IDisposable> RegisterServerManager(
        utility::ManagersBySocketId<TurnServerManager>& servers, const network::SocketId& iceSocketId) const;

    // Whether the manager holds a TURN server of an equal endpoint already.
    bool HasTurnServer(const TurnServerManager& manager, const network::IEndpoint& endpoint) const;
    std::shared_ptr<TurnServer> CreateTurnServer(const sdp::IceCredentials& credentials,
                                                 const std::shared_ptr<network::IEndpoint>& endpoint) const;
    // Registers the server, reached through the TURN socket of the id; disposing deregisters it.
    std::unique_ptr<disposable::IDisposable> RegisterTurnServer(const std::shared_ptr<TurnServerManager>& manager,
                                                                const std::shared_ptr<TurnServer>& server,
                                                                const network::SocketId& turnSocketId) const;
    // Relayed addresses as the manager's servers get them; onDone once every registered server has answered
    // or failed after SetComplete. Disposing removes both.
    std::unique_ptr<disposable::IDisposable> AddListeners(const std::shared_ptr<TurnServerManager>& manager,
                                                          const RelayedAddressListener& onRelayedAddress,
                                                          const DoneListener& onDone) const;
    void SetComplete(const std::shared_ptr<TurnServerManager>& manager) const;

    // The TURN client of one TURN transport socket serving the ICE socket: message handler (allocation,
    // refresh, permissions, data), allocation and permission upkeep towards the ICE socket's remote
    // candidates, and a relayed socket per confirmed permission. False when a manager is missing.
    bool TryCreateTurnSocketClient(const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
                                   const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
                                   const std::shared_ptr<TurnServer>& turnServer,
                                   const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                   const std::shared_ptr<TurnServerManager>& serverManager,
                                   const std::shared_ptr<TurnAllocationManager>& allocationManager,
                                   const std::shared_ptr<TurnConnectionManager>& connectionManager,
                                   const std::shared_ptr<TurnPermissionManager>& permissionManager,
                                   const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
                                   const RelayedSocketListener& onRelayedSocket, TurnSocketClient* client) const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriterFactory> writerFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const tavrin::threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
