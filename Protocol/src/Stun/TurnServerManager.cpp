/*
 * Keeps a table of TURN servers keyed by endpoint value and turns their answers into events.
 * Registration adds an entry as unanswered; a discovery or a failure marks it answered;
 * SetComplete declares that no more servers are expected. Whichever of these steps finds the table
 * complete and fully answered raises the all-servers event. Each method changes the table under
 * the mutex, copies its decision into locals and triggers events after unlocking, because a
 * listener that called back in would block on the non-recursive mutex.
 */
#include "Stun/TurnServerManager.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Stun/TurnServer.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// Hashes by value, so that two endpoint objects with the same address, port and protocol find the
// same entry. Endpoints that EndpointEquals treats as equal must hash alike, so a change to one
// has to be matched in the other.
size_t TurnServerManager::EndpointHash::operator()(const std::shared_ptr<network::IEndpoint>& endpoint) const {
    if (endpoint == nullptr) {
        return 0;
    }
    size_t seed = 0;
    boost::hash_combine(seed, endpoint->GetIpAddress()->ToString());
    boost::hash_combine(seed, endpoint->GetPort().GetValue());
    boost::hash_combine(seed, static_cast<int>(endpoint->GetProtocol()));
    return seed;
}

bool TurnServerManager::EndpointEquals::operator()(const std::shared_ptr<network::IEndpoint>& a,
                                                   const std::shared_ptr<network::IEndpoint>& b) const {
    // Covers the same object and also two nulls, which agrees with the hash of 0 for null; a null
    // and a non-null endpoint are unequal.
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && *a == *b;
}

TurnServerManager::TurnServerManager(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                     const std::shared_ptr<logging::Logger>& logger)
    : eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      serverAddressDiscoveryEvent_(eventHandlerFactory->CreateEventHandler<ServerAddressDiscoveryEvent>()),
      serverAddressDiscoveryFailureEvent_(
          eventHandlerFactory->CreateEventHandler<ServerAddressDiscoveryFailureEvent>()),
      allServersDiscoveredEvent_(eventHandlerFactory->CreateEventHandler<AllServersDiscoveredEvent>()),
      turnServerAddedEvent_(eventHandlerFactory->CreateEventHandler<TurnServerEvent>()),
      turnServerRemovedEvent_(eventHandlerFactory->CreateEventHandler<TurnServerEvent>()),
      logger_(logger) {}

std::unique_ptr<disposable::IDisposable> TurnServerManager::RegisterTurnServer(
    const std::shared_ptr<TurnServer>& server, const network::SocketId&) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // emplace leaves an existing entry untouched, so a duplicate keeps its answered state. The
        // duplicate caller gets a disposable that does nothing and so cannot remove the first
        // registration; no added event is raised for it.
        if (!serversByEndpoint_.emplace(server->GetRemoteEndpoint(), ServerAndAddressStatus{server, false}).second) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                << "RegisterTurnServer was called more than once for the same TurnServer [" << *server << "].";
            return std::make_unique<disposable::NullDisposable>();
        }
    }
    turnServerAddedEvent_->Trigger(server);
    return disposableFactory_->CreateAllDisposable(
        [self = shared_from_this(), server] { self->DeregisterTurnServer(server); });
}

void TurnServerManager::DeregisterTurnServer(const std::shared_ptr<TurnServer>& server) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Erasing an endpoint that is not in the table does nothing; the removed event follows in
        // either case.
        serversByEndpoint_.erase(server->GetRemoteEndpoint());
    }
    turnServerRemovedEvent_->Trigger(server);
}

bool TurnServerManager::HasTurnServer(const std::shared_ptr<network::IEndpoint>& endpoint) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return serversByEndpoint_.find(endpoint) != serversByEndpoint_.end();
}

bool TurnServerManager::MarkAnswered(const std::shared_ptr<network::IEndpoint>& endpoint) {
    const auto entry = serversByEndpoint_.find(endpoint);
    if (entry == serversByEndpoint_.end()) {
        return false;
    }
    entry->second.isAddressDiscovered = true;
    return true;
}

bool TurnServerManager::AllAnswered() const {
    // Until SetComplete more servers may still be added, so a fully answered table is not yet
    // final. Once complete, an empty table counts as answered.
    if (!isComplete_) {
        return false;
    }
    for (const auto& entry : serversByEndpoint_) {
        if (!entry.second.isAddressDiscovered) {
            return false;
        }
    }
    return true;
}

void TurnServerManager::SignalServerAddressDiscovery(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& connectionPair,
    const std::shared_ptr<network::IpAddress>& relayedAddress, const network::Port& relayedPort,
    const network::ProtocolType& protocol, const std::shared_ptr<network::IpAddress>& mappedAddress,
    const network::Port& mappedPort) {
    bool known = false;
    bool allAnswered = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Marking and checking share one lock: with two servers and a complete table, the first
        // answer sees false and the second sees true, even when they arrive on different threads.
        known = MarkAnswered(connectionPair->GetRemoteEndpoint());
        allAnswered = AllAnswered();
    }
    TAVRIN_DEBUG_ASSERT(known, "Address discovery should only happen with a known turn server for endpoint ["
                                   << *connectionPair->GetRemoteEndpoint() << "].");
    // Raised before the all-servers event, so listeners have the last address before they hear
    // that discovery is over.
    serverAddressDiscoveryEvent_->Trigger(connectionPair, relayedAddress, relayedPort, protocol, mappedAddress,
                                          mappedPort);
    if (allAnswered) {
        allServersDiscoveredEvent_->Trigger();
    }
}

void TurnServerManager::SignalServerAddressDiscoveryFailure(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& connectionPair) {
    bool allAnswered = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failure counts as an answer; otherwise one unreachable server would hold back the
        // all-servers event for good.
        MarkAnswered(connectionPair->GetRemoteEndpoint());
        allAnswered = AllAnswered();
    }
    TAVRIN_LOG(logger_, Warn) << "No relayed address from the turn server at [" << *connectionPair->GetRemoteEndpoint()
                              << "]";
    serverAddressDiscoveryFailureEvent_->Trigger(connectionPair);
    if (allAnswered) {
        allServersDiscoveredEvent_->Trigger();
    }
}

void TurnServerManager::SetComplete() {
    bool allAnswered = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (isComplete_) {
            return;
        }
        isComplete_ = true;
        // Servers may all have answered before this call, and then no later report would raise the
        // event, so it is checked here as well.
        allAnswered = AllAnswered();
    }
    if (allAnswered) {
        allServersDiscoveredEvent_->Trigger();
    }
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
