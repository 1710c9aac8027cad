#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Protocol/Utility/IManagerFactory.h"
#include "Stun/TurnAllocationManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes the allocation registry of one TURN transport socket. Immutable: any thread.
class TurnAllocationManagerFactory final : public utility::IManagerFactory<TurnAllocationManager> {
public:
    TurnAllocationManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // A new, empty manager on every call; the socket id is not used.
    std::shared_ptr<TurnAllocationManager> CreateManager(const network::SocketId&) const override {
        return std::make_shared<TurnAllocationManager>(disposableFactory_, eventHandlerFactory_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
