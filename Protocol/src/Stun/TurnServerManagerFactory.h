#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Utility/IManagerFactory.h"
#include "Stun/TurnServerManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes the TURN server registry of one ICE socket. Immutable: any thread.
class TurnServerManagerFactory final : public utility::IManagerFactory<TurnServerManager> {
public:
    TurnServerManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<logging::Logger>& logger)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory), logger_(logger) {}

    // A new, empty manager on every call; the socket id is not used.
    std::shared_ptr<TurnServerManager> CreateManager(const network::SocketId&) const override {
        return std::make_shared<TurnServerManager>(eventHandlerFactory_, disposableFactory_, logger_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
