#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Stun/ITurnCandidateSource.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocationManager;
class TurnCreatePermissionHandler;
class TurnMessageHandler;
class TurnPermissionManager;
class TurnPingManager;
class TurnRefreshHandler;
class TurnServer;
class TurnServerManager;

// Builds the TURN workers of a TURN transport socket: the allocation and permission ping managers
// first, so that they see the allocation the server ping manager then starts.
class TurnPingManagerFactory {
public:
    TurnPingManagerFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                           const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory), logger_(logger) {}

    std::shared_ptr<TurnPingManager> CreateTurnPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnServer>& turnServer,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
        const std::shared_ptr<TurnMessageHandler>& messageHandler,
        const std::shared_ptr<TurnServerManager>& serverManager,
        const std::shared_ptr<TurnAllocationManager>& allocationManager,
        const std::shared_ptr<ITurnCandidateSource>& candidateSource,
        const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
        const std::shared_ptr<TurnPermissionManager>& permissionManager) const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
