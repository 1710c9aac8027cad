#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnServer;

// The TURN servers of one ICE socket, which of them reported their relayed and mapped addresses, and the
// events through which ICE learns them: an address discovery per granted allocation, a discovery failure
// per allocation that could not be made, and all servers discovered (or failed) once the registry said
// it registered them all (SetComplete). Any thread; events are raised on the calling thread with no lock.
class TurnServerManager : public std::enable_shared_from_this<TurnServerManager> {
public:
    using ServerAddressDiscoveryEvent =
        event::EventHandler<const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                            const std::shared_ptr<network::IpAddress>&, const network::Port&,
                            const network::ProtocolType&, const std::shared_ptr<network::IpAddress>&,
                            const network::Port&>;
    using ServerAddressDiscoveryFailureEvent =
        event::EventHandler<const std::shared_ptr<network::SenderReceiverSocketAddressPair>&>;
    using AllServersDiscoveredEvent = event::EventHandler<>;
    using TurnServerEvent = event::EventHandler<const std::shared_ptr<TurnServer>&>;

    TurnServerManager(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<logging::Logger>& logger);

    std::unique_ptr<disposable::IDisposable> RegisterTurnServer(const std::shared_ptr<TurnServer>& server,
                                                                const network::SocketId& turnSocketId);
    void DeregisterTurnServer(const std::shared_ptr<TurnServer>& server);
    // Whether a server of an equal endpoint is registered.
    bool HasTurnServer(const std::shared_ptr<network::IEndpoint>& endpoint) const;
    void SignalServerAddressDiscovery(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& connectionPair,
                                      const std::shared_ptr<network::IpAddress>& relayedAddress,
                                      const network::Port& relayedPort, const network::ProtocolType& protocol,
                                      const std::shared_ptr<network::IpAddress>& mappedAddress,
                                      const network::Port& mappedPort);
    // The server of the pair could not allocate (refused, or never answered).
    void SignalServerAddressDiscoveryFailure(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& connectionPair);
    // Every server is registered: the all-servers-discovered event may be raised from now on (at once
    // when all have answered already).
    void SetComplete();

    const std::shared_ptr<ServerAddressDiscoveryEvent>& GetServerAddressDiscoveryEvent() const {
        return serverAddressDiscoveryEvent_;
    }
    const std::shared_ptr<ServerAddressDiscoveryFailureEvent>& GetServerAddressDiscoveryFailureEvent() const {
        return serverAddressDiscoveryFailureEvent_;
    }
    const std::shared_ptr<AllServersDiscoveredEvent>& GetAllServersDiscoveredEvent() const {
        return allServersDiscoveredEvent_;
    }
    const std::shared_ptr<TurnServerEvent>& GetTurnServerAddedEvent() const { return turnServerAddedEvent_; }
    const std::shared_ptr<TurnServerEvent>& GetTurnServerRemovedEvent() const { return turnServerRemovedEvent_; }

private:
    struct ServerAndAddressStatus {
        std::shared_ptr<TurnServer> turnServer;
        // Reported its addresses, or failed to.
        bool isAddressDiscovered = false;
    };
    struct EndpointHash {
        size_t operator()(const std::shared_ptr<network::IEndpoint>& endpoint) const;
    };
    struct EndpointEquals {
        bool operator()(const std::shared_ptr<network::IEndpoint>& a,
                        const std::shared_ptr<network::IEndpoint>& b) const;
    };

    // Marks the server of the endpoint answered; whether it was registered. Under the lock.
    bool MarkAnswered(const std::shared_ptr<network::IEndpoint>& endpoint);
    // Whether the all-servers-discovered event is due now. Under the lock.
    bool AllAnswered() const;

    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<ServerAddressDiscoveryEvent> serverAddressDiscoveryEvent_;
    const std::shared_ptr<ServerAddressDiscoveryFailureEvent> serverAddressDiscoveryFailureEvent_;
    const std::shared_ptr<AllServersDiscoveredEvent> allServersDiscoveredEvent_;
    const std::shared_ptr<TurnServerEvent> turnServerAddedEvent_;
    const std::shared_ptr<TurnServerEvent> turnServerRemovedEvent_;
    const std::shared_ptr<logging::Logger> logger_;
    // The servers of several TURN transport sockets report from their own dispatchers.
    mutable std::mutex mutex_;
    std::unordered_map<std::shared_ptr<network::IEndpoint>, ServerAndAddressStatus, EndpointHash, EndpointEquals>
        serversByEndpoint_;
    bool isComplete_ = false;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
