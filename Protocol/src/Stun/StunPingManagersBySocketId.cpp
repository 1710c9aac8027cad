#include "Protocol/Stun/StunPingManagersBySocketId.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {

bool StunPingManagersBySocketId::ContainsPingManagerForSocketId(const network::SocketId& socketId) const {
    return table_.ValueFor(socketId, nullptr) != nullptr;
}

std::unique_ptr<disposable::IDisposable> StunPingManagersBySocketId::AddPingManager(
    const network::SocketId& socketId, const std::shared_ptr<StunPingManager>& pingManager) {
    if (!table_.Insert(socketId, pingManager)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add ping manager for [" << socketId << "]");
    }
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self, socketId]() { self->RemovePingManager(socketId); });
}

void StunPingManagersBySocketId::RemovePingManager(const network::SocketId& socketId) {
    if (!table_.RemoveMapping(socketId)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to remove StunPingManager for [" << socketId << "]");
    }
}

bool StunPingManagersBySocketId::TryGetPingManager(const network::SocketId& socketId,
                                                   std::shared_ptr<StunPingManager>* pingManager) const {
    *pingManager = table_.ValueFor(socketId, nullptr);
    return *pingManager != nullptr;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
