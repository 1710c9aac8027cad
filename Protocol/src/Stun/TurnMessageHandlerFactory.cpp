#include "Stun/TurnMessageHandlerFactory.h"

#include "Stun/TurnMessageHandler.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<TurnMessageHandler> TurnMessageHandlerFactory::CreateTurnMessageHandler(
    const std::shared_ptr<TurnAllocateHandler>& allocateHandler,
    const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
    const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
    const std::shared_ptr<TurnDataHandler>& dataHandler,
    const std::shared_ptr<TurnConnectionManager>& connectionManager,
    const std::shared_ptr<TurnAllocationManager>& allocationManager,
    const std::shared_ptr<TurnPermissionManager>& permissionManager) const {
    return std::make_shared<TurnMessageHandler>(allocateHandler, refreshHandler, createPermissionHandler, dataHandler,
                                                connectionFactory_, connectionManager, allocationFactory_,
                                                allocationManager, permissionFactory_, permissionManager,
                                                disposableFactory_, eventHandlerFactory_, logger_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
