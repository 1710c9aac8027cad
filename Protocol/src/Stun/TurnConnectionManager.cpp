/*
 * Keeps the connections of a socket findable by their pair of local and remote endpoint, and
 * announces each one that comes or goes. Registration hands back a disposable whose action takes
 * the connection out again, so the holder of that object decides how long the entry lasts.
 */
#include "Stun/TurnConnectionManager.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/System/Checks.h"
#include "Stun/TurnConnection.h"

#include <sstream>

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

std::string VerbosePair(const network::SenderReceiverSocketAddressPair& pair) {
    std::ostringstream stream;
    stream << logging::LoggingVerbosityHelper::Verbose << pair;
    return stream.str();
}

}  // namespace

// Hashes the endpoints themselves, not their pointers, so a pair built afresh for a lookup finds
// the stored entry. It must use the same fields as AddressPairEquals.
size_t TurnConnectionManager::AddressPairHash::operator()(const network::SenderReceiverSocketAddressPair& pair) const {
    size_t seed = 0;
    boost::hash_combine(seed, network::HashEndpoint(*pair.GetLocalEndpoint()));
    boost::hash_combine(seed, network::HashEndpoint(*pair.GetRemoteEndpoint()));
    return seed;
}

bool TurnConnectionManager::AddressPairEquals::operator()(const network::SenderReceiverSocketAddressPair& a,
                                                          const network::SenderReceiverSocketAddressPair& b) const {
    return *a.GetLocalEndpoint() == *b.GetLocalEndpoint() && *a.GetRemoteEndpoint() == *b.GetRemoteEndpoint();
}

TurnConnectionManager::TurnConnectionManager(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      connectionAddedEvent_(eventHandlerFactory->CreateEventHandler<ConnectionEvent>()),
      connectionRemovedEvent_(eventHandlerFactory->CreateEventHandler<ConnectionEvent>()) {}

bool TurnConnectionManager::TryRegisterTurnConnection(const std::shared_ptr<TurnConnection>& connection,
                                                      std::unique_ptr<disposable::IDisposable>* registration) {
    const auto& pair = *connection->GetAddressPair();
    std::shared_ptr<TurnConnection> existing;
    // A pair can belong to one connection only; a duplicate is refused, the first stays, and
    // *registration is not written.
    if (connections_.TryValueFor(pair, &existing)) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to register a connection with an address pair ["
                                       << VerbosePair(pair) << "] that already has a registered connection");
        return false;
    }
    // Lookup and insertion are separate calls, so the insertion's own result is checked as well.
    if (!connections_.Insert(pair, connection)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert address pair [" << VerbosePair(pair) << "] into collection");
        return false;
    }
    // Fired after the insertion, so a listener can already look the connection up. *registration
    // is set only afterwards, and its action holds the manager strongly, keeping it alive until
    // that action is released.
    connectionAddedEvent_->Trigger(connection);
    *registration = disposableFactory_->CreateAnyDisposable(
        [self = shared_from_this(), connection] { self->DeregisterTurnConnection(connection); });
    return true;
}

void TurnConnectionManager::DeregisterTurnConnection(const std::shared_ptr<TurnConnection>& connection) {
    // Removed before the event, so a listener that looks the pair up no longer finds this
    // connection. The entry is removed by address pair, not by object.
    connections_.RemoveMapping(*connection->GetAddressPair());
    connectionRemovedEvent_->Trigger(connection);
}

bool TurnConnectionManager::TryGetTurnConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                                                 std::shared_ptr<TurnConnection>* connection) const {
    return connections_.TryValueFor(addressPair, connection);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
