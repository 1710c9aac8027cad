#include "Stun/TurnPingManagerFactory.h"

#include "Stun/TurnAllocationPingManager.h"
#include "Stun/TurnPermissionPingManager.h"
#include "Stun/TurnPingManager.h"
#include "Stun/TurnServerPingManager.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<TurnPingManager> TurnPingManagerFactory::CreateTurnPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnServer>& turnServer,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
    const std::shared_ptr<TurnMessageHandler>& messageHandler, const std::shared_ptr<TurnServerManager>& serverManager,
    const std::shared_ptr<TurnAllocationManager>& allocationManager,
    const std::shared_ptr<ITurnCandidateSource>& candidateSource,
    const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
    const std::shared_ptr<TurnPermissionManager>& permissionManager) const {
    auto allocationPingManager = TurnAllocationPingManager::CreateTurnAllocationPingManager(
        turnSocket, refreshHandler, messageHandler, serverManager, allocationManager, candidateSource, timerFactory,
        disposableFactory_, logger_);
    auto permissionPingManager = TurnPermissionPingManager::CreateTurnPermissionPingManager(
        turnSocket, createPermissionHandler, permissionManager, timerFactory, disposableFactory_, logger_);
    auto serverPingManager = TurnServerPingManager::CreateTurnServerPingManager(turnSocket, turnServer, messageHandler,
                                                                                disposableFactory_, logger_);
    return std::make_shared<TurnPingManager>(serverPingManager, allocationPingManager, permissionPingManager);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
