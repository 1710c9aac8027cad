#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocateHandler;
class TurnAllocationManager;
class TurnConnectionManager;
class TurnCreatePermissionHandler;
class TurnDataHandler;
class TurnMessageHandler;
class TurnPermissionManager;
class TurnRefreshHandler;

// Makes the message handler of each TURN transport socket over its handlers and managers.
class TurnMessageHandlerFactory {
public:
    TurnMessageHandlerFactory(const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                              const std::shared_ptr<logging::Logger>& logger)
        : futureFactory_(futureFactory), disposableFactory_(disposableFactory), logger_(logger) {}

    std::shared_ptr<TurnMessageHandler> CreateTurnMessageHandler(
        const std::shared_ptr<TurnAllocateHandler>& allocateHandler,
        const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
        const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
        const std::shared_ptr<TurnDataHandler>& dataHandler,
        const std::shared_ptr<TurnConnectionManager>& connectionManager,
        const std::shared_ptr<TurnAllocationManager>& allocationManager,
        const std::shared_ptr<TurnPermissionManager>& permissionManager) const;

private:
    const std::shared_ptr<const tavrin::threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
