#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddressPortPair.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocateHandler;
class TurnAllocation;
class TurnAllocationFactory;
class TurnAllocationManager;
class TurnConnection;
class TurnConnectionFactory;
class TurnConnectionManager;
class TurnCreatePermissionHandler;
class TurnDataHandler;
class TurnPermission;
class TurnPermissionFactory;
class TurnPermissionManager;
class TurnRefreshHandler;

// The router of one TURN transport socket: received TURN messages go to the transaction that owns
// them, allocations and data connections start here, and a permission is announced (created event) on
// its first success. All its work runs on the socket's dispatcher: a message handed over on another
// thread is moved there. An allocation the server lost (437, an unanswered Refresh) is allocated
// again, and every Allocate success installs the allocation's permissions again; when the new grant
// brings other addresses, the addresses-changed event tells the relayed sockets and ICE.
class TurnMessageHandler : public ITurnMessageHandler, public std::enable_shared_from_this<TurnMessageHandler> {
public:
    using AllocationEvent = event::EventHandler<const std::shared_ptr<TurnAllocation>&>;

    TurnMessageHandler(const std::shared_ptr<TurnAllocateHandler>& allocateHandler,
                       const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
                       const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
                       const std::shared_ptr<TurnDataHandler>& dataHandler,
                       const std::shared_ptr<const TurnConnectionFactory>& connectionFactory,
                       const std::shared_ptr<TurnConnectionManager>& connectionManager,
                       const std::shared_ptr<const TurnAllocationFactory>& allocationFactory,
                       const std::shared_ptr<TurnAllocationManager>& allocationManager,
                       const std::shared_ptr<const TurnPermissionFactory>& permissionFactory,
                       const std::shared_ptr<TurnPermissionManager>& permissionManager,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       const std::shared_ptr<logging::Logger>& logger);

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    // On the socket's dispatcher only (elsewhere it answers false, and the usual way moves the message
    // there).
    bool TryHandleDataIndication(const memory::Buffer2& datagram,
                                 const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

    // Registers the connection and the allocation and sends the first Allocate. Disposing *registration
    // deallocates (a Refresh with LIFETIME 0, on the socket's dispatcher) and deregisters both.
    void InitiateTurnAllocation(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                const sdp::IceCredentials& credentials,
                                std::unique_ptr<disposable::IDisposable>* registration);
    // Registers a permission for the peer on the granted allocation of the pair and sends its first
    // CreatePermission; disposing *registration deregisters it.
    void InitiateTurnDataConnection(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                    const network::IpAddressPortPair& peer,
                                    std::unique_ptr<disposable::IDisposable>* registration);

    bool TryGetTurnConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                              const parsing::StunMessage* message, std::shared_ptr<TurnConnection>* connection) const;
    bool TryGetTurnAllocation(const std::shared_ptr<TurnConnection>& connection, const parsing::StunMessage* message,
                              std::shared_ptr<TurnAllocation>* allocation) const;
    bool TryGetTurnPermission(const std::shared_ptr<TurnAllocation>& allocation,
                              const parsing::StunMessage& reportMessage, const parsing::StunMessage& peerMessage,
                              std::shared_ptr<TurnPermission>* permission) const;
    bool TryGetXorPeerAddressFromStunMessage(const parsing::StunMessage& message,
                                             std::shared_ptr<parsing::TurnXorPeerAddressAttribute>* attribute) const;

    // Raised on the socket's dispatcher when an allocation the server lost is granted again with
    // another relayed or mapped address; the allocation holds the new ones.
    const std::shared_ptr<AllocationEvent>& GetAllocationAddressesChangedEvent() const {
        return allocationAddressesChangedEvent_;
    }

private:
    bool HandleOnDispatcher(const std::shared_ptr<parsing::StunMessage>& message,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket,
                            const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void InstallPermissionsAgain(const std::vector<std::shared_ptr<TurnPermission>>& permissions,
                                 const std::shared_ptr<network::ISocketReaderWriter>& socket);

    const std::shared_ptr<TurnAllocateHandler> allocateHandler_;
    const std::shared_ptr<TurnRefreshHandler> refreshHandler_;
    const std::shared_ptr<TurnCreatePermissionHandler> createPermissionHandler_;
    const std::shared_ptr<TurnDataHandler> dataHandler_;
    const std::shared_ptr<const TurnConnectionFactory> connectionFactory_;
    const std::shared_ptr<TurnConnectionManager> connectionManager_;
    const std::shared_ptr<const TurnAllocationFactory> allocationFactory_;
    const std::shared_ptr<TurnAllocationManager> allocationManager_;
    const std::shared_ptr<const TurnPermissionFactory> permissionFactory_;
    const std::shared_ptr<TurnPermissionManager> permissionManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<AllocationEvent> allocationAddressesChangedEvent_;
    // The registration on the Refresh handler's allocation-lost event.
    disposable::DisposableList disposables_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
