#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Protocol/Utility/IManagerFactory.h"
#include "Stun/TurnPermissionManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes the permission registry of one TURN transport socket. Immutable: any thread.
class TurnPermissionManagerFactory final : public utility::IManagerFactory<TurnPermissionManager> {
public:
    TurnPermissionManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // A new, empty manager on every call; the socket id is not used.
    std::shared_ptr<TurnPermissionManager> CreateManager(const network::SocketId&) const override {
        return std::make_shared<TurnPermissionManager>(disposableFactory_, eventHandlerFactory_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
