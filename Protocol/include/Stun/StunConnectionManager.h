/*
 * Gives one socket its own view of a connection collection that spans the whole peer connection.
 * Connections go into the shared collection, while listeners registered here are attached to
 * events owned by this manager. A listener therefore hears of this socket's connections only, and
 * hears of them after the collection's own listeners.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/IStunConnectionManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Registers one socket's connections in the peer connection's collection and raises its own events
// after the collection's. A registration holds the manager and the connection strongly.
class StunConnectionManager : public IStunConnectionManager,
                              public std::enable_shared_from_this<StunConnectionManager> {
public:
    StunConnectionManager(const network::SocketId& socketId,
                          const std::shared_ptr<StunConnectionCollection>& collection,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // This is the whole shared collection, so a caller that walks it also meets connections of
    // other sockets and must tell them apart by their socket id.
    std::shared_ptr<StunConnectionCollection> GetStunConnectionCollection() const override { return collection_; }
    bool TryGetStunConnection(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                              std::shared_ptr<StunConnection>* connection) const override;
    // The collection refuses a second connection under the same address pair key, so the result
    // must be checked before the registration is used.
    bool TryRegisterStunConnection(const std::shared_ptr<StunConnection>& connection,
                                   std::unique_ptr<disposable::IDisposable>* registration) override;
    // The socket travels with the connection because listeners of the new-connection event receive
    // both.
    void SignalHandshakeFinish(const std::shared_ptr<StunConnection>& connection,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket) override;
    std::unique_ptr<disposable::IDisposable> RegisterNewStunConnectionEventHandler(
        const StunConnectionCollection::NewStunConnectionEvent::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStunConnectionAddedHandler(
        const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStunConnectionRemovedHandler(
        const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) override;

    // Undoes a registration; it is not part of the interface, so it is reached through the
    // concrete type.
    void DeregisterStunConnection(const std::shared_ptr<StunConnection>& connection);

private:
    const network::SocketId socketId_;
    const std::shared_ptr<StunConnectionCollection> collection_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    // These three are separate from the collection's public events of the same types: subscribing
    // to one does not subscribe to the other.
    const std::shared_ptr<StunConnectionCollection::NewStunConnectionEvent> newStunConnectionEvent_;
    const std::shared_ptr<StunConnectionCollection::StunConnectionEvent> stunConnectionAddedEvent_;
    const std::shared_ptr<StunConnectionCollection::StunConnectionEvent> stunConnectionRemovedEvent_;
    tavrin::threading::ThreadAsserter threadAsserter_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
