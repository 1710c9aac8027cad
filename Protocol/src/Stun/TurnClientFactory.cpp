/*
 * Assembles the client side of TURN and hides its concrete classes behind one factory. Callers
 * first obtain manager factories and register managers per socket, then create and register
 * servers, and finally join an ICE socket and a TURN socket with TryCreateTurnSocketClient. That
 * call builds the request handlers, puts them behind one message handler, turns each created
 * permission into a relayed socket and starts from the same objects a ping manager. The
 * allocation, connection and permission managers are keyed by the TURN socket, the server manager
 * by the ICE socket.
 */
#include "Protocol/Stun/TurnClientFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Stun/TurnAllocateHandlerFactory.h"
#include "Stun/TurnAllocationFactory.h"
#include "Stun/TurnAllocationManager.h"
#include "Stun/TurnAllocationManagerFactory.h"
#include "Stun/TurnConnectionFactory.h"
#include "Stun/TurnConnectionManager.h"
#include "Stun/TurnConnectionManagerFactory.h"
#include "Stun/TurnCreatePermissionHandlerFactory.h"
#include "Stun/TurnDataHandlerFactory.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnMessageHandlerFactory.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionFactory.h"
#include "Stun/TurnPermissionManager.h"
#include "Stun/TurnPermissionManagerFactory.h"
#include "Stun/TurnPingManagerFactory.h"
#include "Stun/TurnRefreshHandlerFactory.h"
#include "Stun/TurnSendHandlerFactory.h"
#include "Stun/TurnServerFactory.h"
#include "Stun/TurnServerManager.h"
#include "Stun/TurnServerManagerFactory.h"
#include "Stun/TurnSocketReaderWriter.h"
#include "Stun/TurnSocketReaderWriterFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

// The remote candidates of an ICE socket as the peers TURN opens permissions to.
class CandidateManagerTurnSource final : public ITurnCandidateSource {
public:
    // Shares ownership of the candidate manager, so it stays alive as long as this source does.
    explicit CandidateManagerTurnSource(const std::shared_ptr<StunConnectionCandidateManager>& manager)
        : manager_(manager) {}

    // Adapts by wrapping: the manager reports whole candidates, while the TURN side wants only the
    // remote endpoint. Two candidates with different local sockets but the same remote address
    // therefore reach the listener as two calls with equal endpoints.
    std::unique_ptr<disposable::IDisposable> RegisterCandidateAddedAndRemovedHandlers(
        const CandidateListener& added, const CandidateListener& removed) override {
        // The listeners are copied into the lambdas, because the references passed in may be gone
        // by the time an event fires. The caller must keep the returned disposable, which stands
        // for both registrations.
        return manager_->RegisterStunConnectionCandidateAddedAndRemovedHandlers(
            [added](const std::shared_ptr<StunConnectionCandidate>& candidate) {
                added(candidate->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress());
                return true;
            },
            [removed](const std::shared_ptr<StunConnectionCandidate>& candidate) {
                removed(candidate->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress());
                return true;
            });
    }

private:
    const std::shared_ptr<StunConnectionCandidateManager> manager_;
};

}  // namespace

// Stores the shared collaborators that the const methods pass on to each object they build; the
// built objects are handed to the caller.
TurnClientFactory::TurnClientFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                     const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                     const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
                                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                     const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                                     const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                                     const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      messageFactory_(messageFactory),
      writerFactory_(writerFactory),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      futureFactory_(futureFactory),
      endpointFactory_(endpointFactory),
      logger_(logger) {}

// Each call makes a new factory, returned through the generic interface so that callers need not
// know the concrete class.
std::shared_ptr<const utility::IManagerFactory<TurnAllocationManager>>
TurnClientFactory::CreateAllocationManagerFactory() const {
    return std::make_shared<TurnAllocationManagerFactory>(eventHandlerFactory_, disposableFactory_);
}

std::shared_ptr<const utility::IManagerFactory<TurnConnectionManager>>
TurnClientFactory::CreateConnectionManagerFactory() const {
    return std::make_shared<TurnConnectionManagerFactory>(eventHandlerFactory_, disposableFactory_);
}

std::shared_ptr<const utility::IManagerFactory<TurnPermissionManager>>
TurnClientFactory::CreatePermissionManagerFactory() const {
    return std::make_shared<TurnPermissionManagerFactory>(eventHandlerFactory_, disposableFactory_);
}

std::shared_ptr<const utility::IManagerFactory<TurnServerManager>> TurnClientFactory::CreateServerManagerFactory()
    const {
    return std::make_shared<TurnServerManagerFactory>(eventHandlerFactory_, disposableFactory_, logger_);
}

// Registers the three managers under the same TURN socket id, so that one id later finds all of
// them. Their registrations share one list and so one lifetime: the caller holds a single object
// instead of three.
std::unique_ptr<disposable::IDisposable> TurnClientFactory::RegisterTurnSocketManagers(
    utility::ManagersBySocketId<TurnAllocationManager>& allocations,
    utility::ManagersBySocketId<TurnConnectionManager>& connections,
    utility::ManagersBySocketId<TurnPermissionManager>& permissions, const network::SocketId& turnSocketId) const {
    auto list = std::make_unique<disposable::DisposableList>();
    list->AddDisposable(allocations.RegisterManager(turnSocketId));
    list->AddDisposable(connections.RegisterManager(turnSocketId));
    list->AddDisposable(permissions.RegisterManager(turnSocketId));
    return list;
}

// Uses the ICE socket id, unlike the managers above: servers belong to the ICE socket, while
// allocations, connections and permissions belong to the TURN socket. Swapping the ids would
// compile, since both have the same type.
std::unique_ptr<disposable::IDisposable> TurnClientFactory::RegisterServerManager(
    utility::ManagersBySocketId<TurnServerManager>& servers, const network::SocketId& iceSocketId) const {
    return servers.RegisterManager(iceSocketId);
}

bool TurnClientFactory::HasTurnServer(const TurnServerManager& manager, const network::IEndpoint& endpoint) const {
    // The caller has only a reference, so a fresh endpoint is built for the lookup. It carries
    // address, port and protocol, and nothing else of the caller's endpoint can affect the answer.
    return manager.HasTurnServer(
        endpointFactory_->CreateEndpoint(endpoint.GetIpAddress(), endpoint.GetPort(), endpoint.GetProtocol()));
}

std::shared_ptr<TurnServer> TurnClientFactory::CreateTurnServer(
    const sdp::IceCredentials& credentials, const std::shared_ptr<network::IEndpoint>& endpoint) const {
    return TurnServerFactory().CreateTurnServer(credentials, endpoint);
}

// Links the server to the TURN socket on which it is reached. The manager itself is the one
// registered for the ICE socket.
std::unique_ptr<disposable::IDisposable> TurnClientFactory::RegisterTurnServer(
    const std::shared_ptr<TurnServerManager>& manager, const std::shared_ptr<TurnServer>& server,
    const network::SocketId& turnSocketId) const {
    return manager->RegisterTurnServer(server, turnSocketId);
}

// Subscribes to both outcomes of discovery: one call per address found, and one when all servers
// are done. Both callbacks are copied into the lambdas, and both registrations live in the
// returned list, so the caller has to keep it for as long as it wants to be told.
std::unique_ptr<disposable::IDisposable> TurnClientFactory::AddListeners(
    const std::shared_ptr<TurnServerManager>& manager, const RelayedAddressListener& onRelayedAddress,
    const DoneListener& onDone) const {
    auto list = std::make_unique<disposable::DisposableList>();
    // The wrapper exists for the return value: the event expects a bool from its listener, while
    // the caller's callback gives none.
    list->AddDisposable(manager->GetServerAddressDiscoveryEvent()->AddListener(
        [onRelayedAddress](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                           const std::shared_ptr<network::IpAddress>& relayedAddress, const network::Port& relayedPort,
                           const network::ProtocolType& transport,
                           const std::shared_ptr<network::IpAddress>& mappedAddress, const network::Port& mappedPort) {
            onRelayedAddress(pair, relayedAddress, relayedPort, transport, mappedAddress, mappedPort);
            return true;
        },
        ""));
    list->AddDisposable(manager->GetAllServersDiscoveredEvent()->AddListener(
        [onDone] {
            onDone();
            return true;
        },
        ""));
    return list;
}

void TurnClientFactory::SetComplete(const std::shared_ptr<TurnServerManager>& manager) const {
    manager->SetComplete();
}

// Builds the whole chain for one pair of sockets. The order matters: the handlers come first, then
// the message handler that takes them, then the permission listener, which needs that message
// handler, and last the ping manager. The client pointer itself must not be null, as it is written
// without a check.
bool TurnClientFactory::TryCreateTurnSocketClient(
    const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnServer>& turnServer,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<TurnServerManager>& serverManager,
    const std::shared_ptr<TurnAllocationManager>& allocationManager,
    const std::shared_ptr<TurnConnectionManager>& connectionManager,
    const std::shared_ptr<TurnPermissionManager>& permissionManager,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const RelayedSocketListener& onRelayedSocket, TurnSocketClient* client) const {
    // Returns before anything is built or registered, so *client is unchanged on this path.
    if (!iceSocket || !turnSocket || !turnServer || !serverManager || !allocationManager || !connectionManager ||
        !permissionManager || !candidateManager) {
        return false;
    }
    const auto allocateHandler =
        TurnAllocateHandlerFactory(bufferFactory_, messageFactory_, writerFactory_, timerFactory, disposableFactory_)
            .CreateTurnAllocateHandler();
    // This one instance goes both to the message handler and to the ping manager. Creating a
    // second for either would split the refresh state between two objects; the create-permission
    // handler below is shared in the same way.
    const auto refreshHandler = TurnRefreshHandlerFactory(bufferFactory_, messageFactory_, writerFactory_, timerFactory,
                                                          eventHandlerFactory_, disposableFactory_)
                                    .CreateTurnRefreshHandler();
    const auto createPermissionHandler =
        TurnCreatePermissionHandlerFactory(bufferFactory_, messageFactory_, writerFactory_, timerFactory,
                                           disposableFactory_)
            .CreateTurnCreatePermissionHandler();
    // Shared by the message handler and every relayed socket made below, so it is the meeting
    // point between data arriving on the TURN socket and the sockets that deliver it.
    const auto dataHandler = TurnDataHandlerFactory(eventHandlerFactory_).CreateTurnDataHandler();
    const auto messageHandler =
        TurnMessageHandlerFactory(std::make_shared<const TurnConnectionFactory>(disposableFactory_),
                                  std::make_shared<const TurnAllocationFactory>(futureFactory_, disposableFactory_),
                                  std::make_shared<const TurnPermissionFactory>(disposableFactory_), disposableFactory_,
                                  eventHandlerFactory_, logger_)
            .CreateTurnMessageHandler(allocateHandler, refreshHandler, createPermissionHandler, dataHandler,
                                      connectionManager, allocationManager, permissionManager);
    // A factory rather than a handler is kept, because each relayed socket gets a send handler of
    // its own.
    const auto sendHandlerFactory = std::make_shared<const TurnSendHandlerFactory>(bufferFactory_, messageFactory_,
                                                                                   writerFactory_, disposableFactory_);
    const auto relayedSocketFactory =
        std::make_shared<const TurnSocketReaderWriterFactory>(endpointFactory_, disposableFactory_);
    // The listener holds the message handler weakly: the handler owns the permission manager's event.
    const std::weak_ptr<TurnMessageHandler> weakHandler = messageHandler;
    // The sockets are held weakly too, so that a listener left registered does not prolong the
    // life of either one.
    const std::weak_ptr<network::ISocketReaderWriter> weakIceSocket = iceSocket;
    const std::weak_ptr<network::ISocketReaderWriter> weakTurnSocket = turnSocket;
    // Registered before the ping manager exists, so that a permission created as soon as it starts
    // already finds this listener. The registration goes into the client, which thereby decides
    // how long relayed sockets are produced.
    client->permissionRegistration = permissionManager->GetPermissionCreatedEvent()->AddListener(
        [weakHandler, weakIceSocket, weakTurnSocket, sendHandlerFactory, relayedSocketFactory, dataHandler,
         onRelayedSocket](const std::shared_ptr<TurnPermission>& permission) {
            const auto handler = weakHandler.lock();
            const auto ice = weakIceSocket.lock();
            const auto turn = weakTurnSocket.lock();
            // All three must still be alive, and the locked pointers then keep them so until the
            // callback ends. If one is gone, no socket is made and false is returned.
            if (!handler || !ice || !turn) {
                return false;
            }
            auto relayed = relayedSocketFactory->CreateTurnSocketReaderWriter(
                ice, turn, permission, sendHandlerFactory->CreateTurnSendHandler(), dataHandler, handler);
            // Creation may yield null; the caller's callback is then skipped, so it receives only
            // real sockets, and the listener still returns true.
            if (relayed) {
                onRelayedSocket(relayed);
            }
            return true;
        },
        "TurnClientFactory relayed socket");
    // Receives the same server, allocation and permission managers as the caller passed in, with
    // the candidate manager wrapped so that only remote endpoints come through.
    client->pingManager =
        TurnPingManagerFactory(disposableFactory_, logger_)
            .CreateTurnPingManager(turnSocket, turnServer, timerFactory, refreshHandler, messageHandler, serverManager,
                                   allocationManager, std::make_shared<CandidateManagerTurnSource>(candidateManager),
                                   createPermissionHandler, permissionManager);
    // Keeps a strong reference in the client. The permission listener has only a weak one, so it
    // would stop making sockets once no other owner was left.
    client->messageHandler = messageHandler;
    // A null ping manager makes the result false, but the permission registration and the message
    // handler are by then already stored in *client. A caller that gets false has to drop the
    // client's contents as well to undo them.
    return client->pingManager != nullptr;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
