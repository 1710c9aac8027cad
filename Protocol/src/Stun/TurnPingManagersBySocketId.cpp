#include "Protocol/Stun/TurnPingManagersBySocketId.h"

#include "Common/System/Checks.h"
#include "Stun/TurnPingManager.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::unique_ptr<disposable::IDisposable> TurnPingManagersBySocketId::AddPingManager(
    const network::SocketId& socketId, const std::shared_ptr<TurnPingManager>& pingManager) {
    const bool inserted = pingManagersBySocketId_.Insert(socketId, pingManager);
    TAVRIN_DEBUG_ASSERT(inserted, "Unable to add ping manager for [" << socketId << "]");
    return disposableFactory_->CreateAllDisposable(
        [self = shared_from_this(), socketId] { self->RemovePingManager(socketId); });
}

void TurnPingManagersBySocketId::RemovePingManager(const network::SocketId& socketId) {
    std::shared_ptr<TurnPingManager> removed;
    pingManagersBySocketId_.TryValueFor(socketId, &removed);
    const bool erased = pingManagersBySocketId_.RemoveMapping(socketId);
    TAVRIN_DEBUG_ASSERT(erased, "Unable to remove TurnPingManager for [" << socketId << "]");
    // The workers are released here, outside the table's lock.
    removed.reset();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
