#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocationPingManager;
class TurnPermissionPingManager;
class TurnServerPingManager;

// Owns the three workers that start and keep alive the TURN state of one TURN transport socket;
// releases them permission, allocation, server ping manager in this order.
class TurnPingManager : public disposable::IWrappableInDisposable {
public:
    TurnPingManager(const std::shared_ptr<TurnServerPingManager>& serverPingManager,
                    const std::shared_ptr<TurnAllocationPingManager>& allocationPingManager,
                    const std::shared_ptr<TurnPermissionPingManager>& permissionPingManager)
        : turnServerPingManager_(serverPingManager),
          turnAllocationPingManager_(allocationPingManager),
          turnPermissionPingManager_(permissionPingManager) {}
    ~TurnPingManager() override = default;

private:
    std::shared_ptr<TurnServerPingManager> turnServerPingManager_;
    std::shared_ptr<TurnAllocationPingManager> turnAllocationPingManager_;
    std::shared_ptr<TurnPermissionPingManager> turnPermissionPingManager_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
