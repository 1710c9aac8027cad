#include "Protocol/Stun/StunConnectionManager.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunConnectionManager::StunConnectionManager(
    const network::SocketId& socketId, const std::shared_ptr<StunConnectionCollection>& collection,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : socketId_(socketId),
      collection_(collection),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      newStunConnectionEvent_(
          eventHandlerFactory->CreateEventHandler<StunConnectionCollection::NewStunConnectionEvent>()),
      stunConnectionAddedEvent_(
          eventHandlerFactory->CreateEventHandler<StunConnectionCollection::StunConnectionEvent>()),
      stunConnectionRemovedEvent_(
          eventHandlerFactory->CreateEventHandler<StunConnectionCollection::StunConnectionEvent>()) {}

bool StunConnectionManager::TryGetStunConnection(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                                 std::shared_ptr<StunConnection>* connection) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return collection_->TryGetStunConnection(pair, connection);
}

bool StunConnectionManager::TryRegisterStunConnection(const std::shared_ptr<StunConnection>& connection,
                                                      std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!collection_->TryAddConnection(connection)) {
        return false;
    }
    stunConnectionAddedEvent_->Trigger(connection);
    auto self = shared_from_this();
    *registration =
        disposableFactory_->CreateAllDisposable([self, connection]() { self->DeregisterStunConnection(connection); });
    return true;
}

void StunConnectionManager::DeregisterStunConnection(const std::shared_ptr<StunConnection>& connection) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    collection_->RemoveConnection(connection);
    stunConnectionRemovedEvent_->Trigger(connection);
}

void StunConnectionManager::SignalHandshakeFinish(const std::shared_ptr<StunConnection>& connection,
                                                  const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    newStunConnectionEvent_->Trigger(connection, socket);
    collection_->newStunConnectionEvent->Trigger(connection, socket);
}

std::unique_ptr<disposable::IDisposable> StunConnectionManager::RegisterNewStunConnectionEventHandler(
    const StunConnectionCollection::NewStunConnectionEvent::InternalDelegateType& listener) {
    return newStunConnectionEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> StunConnectionManager::RegisterStunConnectionAddedHandler(
    const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) {
    return stunConnectionAddedEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> StunConnectionManager::RegisterStunConnectionRemovedHandler(
    const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) {
    return stunConnectionRemovedEvent_->AddListener(listener, "");
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
