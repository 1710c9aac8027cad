#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocateHandler;
class TurnAllocationFactory;
class TurnAllocationManager;
class TurnConnectionFactory;
class TurnConnectionManager;
class TurnCreatePermissionHandler;
class TurnDataHandler;
class TurnMessageHandler;
class TurnPermissionFactory;
class TurnPermissionManager;
class TurnRefreshHandler;

// Makes the message handler of each TURN transport socket over its handlers and managers.
class TurnMessageHandlerFactory {
public:
    TurnMessageHandlerFactory(const std::shared_ptr<const TurnConnectionFactory>& connectionFactory,
                              const std::shared_ptr<const TurnAllocationFactory>& allocationFactory,
                              const std::shared_ptr<const TurnPermissionFactory>& permissionFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<logging::Logger>& logger)
        : connectionFactory_(connectionFactory),
          allocationFactory_(allocationFactory),
          permissionFactory_(permissionFactory),
          disposableFactory_(disposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          logger_(logger) {}

    std::shared_ptr<TurnMessageHandler> CreateTurnMessageHandler(
        const std::shared_ptr<TurnAllocateHandler>& allocateHandler,
        const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
        const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
        const std::shared_ptr<TurnDataHandler>& dataHandler,
        const std::shared_ptr<TurnConnectionManager>& connectionManager,
        const std::shared_ptr<TurnAllocationManager>& allocationManager,
        const std::shared_ptr<TurnPermissionManager>& permissionManager) const;

private:
    const std::shared_ptr<const TurnConnectionFactory> connectionFactory_;
    const std::shared_ptr<const TurnAllocationFactory> allocationFactory_;
    const std::shared_ptr<const TurnPermissionFactory> permissionFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
