/*
 * Holds the STUN servers of one socket in a table, each with a flag for whether its mapped address
 * is known, and offers events for servers coming, going and being answered. Callers register
 * servers, report discovered addresses by socket address pair, and state separately when
 * registration is finished.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Protocol/Stun/StunServer.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// The STUN servers of one local socket and the addresses they reported. Not locked: callers serialise.
class StunServerManager : public std::enable_shared_from_this<StunServerManager> {
public:
    using ServerAddressDiscoveredEvent =
        event::EventHandler<const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                            const std::shared_ptr<network::IpAddress>&, const network::Port&>;
    using AllServerAddressesDiscoveredEvent = event::EventHandler<>;
    using StunServerEvent = event::EventHandler<const std::shared_ptr<StunServer>&>;

    // The flag starts false, so a newly made entry counts as not yet answered.
    struct ServerAndAddressStatus {
        std::shared_ptr<StunServer> server;
        bool isAddressDiscovered = false;
    };

    StunServerManager(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<logging::Logger>& logger);

    // Takes a pair although the table is keyed by local socket id and remote address, so the
    // pair's own local address cannot tell two entries apart.
    bool TryGetStunServer(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          std::shared_ptr<StunServer>* server) const;
    std::unique_ptr<disposable::IDisposable> RegisterStunServer(const std::shared_ptr<StunServer>& server);
    void DeregisterStunServer(const std::shared_ptr<StunServer>& server);
    void SignalServerAddressDiscovery(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                      const std::shared_ptr<network::IpAddress>& address, const network::Port& port);
    void SignalRegistrationComplete();

    // The event pointers are const: subscribers can use the events but not replace them. A
    // subscriber that copies a pointer keeps that event object alive after the manager is gone.
    const std::shared_ptr<ServerAddressDiscoveredEvent> serverAddressDiscoveredEvent;
    // Carries no arguments; the addresses themselves travel with serverAddressDiscoveredEvent.
    const std::shared_ptr<AllServerAddressesDiscoveredEvent> allServerAddressesDiscoveredEvent;
    const std::shared_ptr<StunServerEvent> stunServerAddedEvent;
    const std::shared_ptr<StunServerEvent> stunServerRemovedEvent;

private:
    bool AllAddressesDiscovered() const;

    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Holds at most one server per socket id and remote address, so two StunServer objects for the
    // same address cannot both be stored.
    std::unordered_map<network::LocalSocketIdAndRemoteAddress, ServerAndAddressStatus> servers_;
    // The table cannot show that more servers are still to come. If two are planned and the first
    // answers before the second is registered, one of one entries is discovered, yet the work is
    // not complete.
    bool allServersRegistered_ = false;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
