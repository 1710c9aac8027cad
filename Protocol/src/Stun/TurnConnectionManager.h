#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnConnection;

// The TURN connections of one TURN transport socket by address pair. Any thread; events are raised
// on the registering thread with no lock held.
class TurnConnectionManager : public std::enable_shared_from_this<TurnConnectionManager> {
public:
    using ConnectionEvent = event::EventHandler<const std::shared_ptr<TurnConnection>&>;

    TurnConnectionManager(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // False (reported) when the pair already has a connection; *registration untouched then.
    bool TryRegisterTurnConnection(const std::shared_ptr<TurnConnection>& connection,
                                   std::unique_ptr<disposable::IDisposable>* registration);
    void DeregisterTurnConnection(const std::shared_ptr<TurnConnection>& connection);
    bool TryGetTurnConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                              std::shared_ptr<TurnConnection>* connection) const;

    const std::shared_ptr<ConnectionEvent>& GetConnectionAddedEvent() const { return connectionAddedEvent_; }
    const std::shared_ptr<ConnectionEvent>& GetConnectionRemovedEvent() const { return connectionRemovedEvent_; }

private:
    // Local endpoint then remote endpoint, by value.
    struct AddressPairHash {
        size_t operator()(const network::SenderReceiverSocketAddressPair& pair) const;
    };
    struct AddressPairEquals {
        bool operator()(const network::SenderReceiverSocketAddressPair& a,
                        const network::SenderReceiverSocketAddressPair& b) const;
    };

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<ConnectionEvent> connectionAddedEvent_;
    const std::shared_ptr<ConnectionEvent> connectionRemovedEvent_;
    container::ThreadsafeLookupTable<network::SenderReceiverSocketAddressPair, std::shared_ptr<TurnConnection>,
                                     AddressPairHash, AddressPairEquals>
        connections_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
