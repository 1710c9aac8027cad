#include "Protocol/Stun/StunServerManager.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {

StunServerManager::StunServerManager(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                     const std::shared_ptr<logging::Logger>& logger)
    : serverAddressDiscoveredEvent(eventHandlerFactory->CreateEventHandler<ServerAddressDiscoveredEvent>()),
      allServerAddressesDiscoveredEvent(eventHandlerFactory->CreateEventHandler<AllServerAddressesDiscoveredEvent>()),
      stunServerAddedEvent(eventHandlerFactory->CreateEventHandler<StunServerEvent>()),
      stunServerRemovedEvent(eventHandlerFactory->CreateEventHandler<StunServerEvent>()),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

bool StunServerManager::TryGetStunServer(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                         std::shared_ptr<StunServer>* server) const {
    const auto found = servers_.find(network::LocalSocketIdAndRemoteAddress::FromPair(*pair));
    if (found == servers_.end()) {
        return false;
    }
    *server = found->second.server;
    return true;
}

std::unique_ptr<disposable::IDisposable> StunServerManager::RegisterStunServer(
    const std::shared_ptr<StunServer>& server) {
    ServerAndAddressStatus status;
    status.server = server;
    if (!servers_.emplace(server->GetLocalSocketIdAndRemoteAddress(), status).second) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "RegisterStunServer was called more than once for the same StunServer [" << *server << "].";
        return std::make_unique<disposable::NullDisposable>();
    }
    stunServerAddedEvent->Trigger(server);
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self, server]() { self->DeregisterStunServer(server); });
}

void StunServerManager::DeregisterStunServer(const std::shared_ptr<StunServer>& server) {
    servers_.erase(server->GetLocalSocketIdAndRemoteAddress());
    stunServerRemovedEvent->Trigger(server);
}

void StunServerManager::SignalServerAddressDiscovery(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
    const std::shared_ptr<network::IpAddress>& address, const network::Port& port) {
    const auto found = servers_.find(network::LocalSocketIdAndRemoteAddress::FromPair(*pair));
    if (found == servers_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Address discovery should only happen with a known stun server for addressPair ["
                                       << pair->GetName() << "].");
    } else {
        found->second.isAddressDiscovered = true;
    }
    serverAddressDiscoveredEvent->Trigger(pair, address, port);
    if (allServersRegistered_ && AllAddressesDiscovered()) {
        allServerAddressesDiscoveredEvent->Trigger();
    }
}

void StunServerManager::SignalRegistrationComplete() {
    allServersRegistered_ = true;
    if (AllAddressesDiscovered()) {
        allServerAddressesDiscoveredEvent->Trigger();
    }
}

bool StunServerManager::AllAddressesDiscovered() const {
    for (const auto& entry : servers_) {
        if (!entry.second.isAddressDiscovered) {
            return false;
        }
    }
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
