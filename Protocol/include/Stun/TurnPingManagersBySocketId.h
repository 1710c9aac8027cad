#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Network/SocketId.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnPingManager;

// The TURN workers of each TURN transport socket. Any thread.
class TurnPingManagersBySocketId : public std::enable_shared_from_this<TurnPingManagersBySocketId> {
public:
    explicit TurnPingManagersBySocketId(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : disposableFactory_(disposableFactory) {}

    // The entry ends when the last clone of the result is disposed.
    std::unique_ptr<disposable::IDisposable> AddPingManager(const network::SocketId& socketId,
                                                            const std::shared_ptr<TurnPingManager>& pingManager);
    void RemovePingManager(const network::SocketId& socketId);
    bool TryGetPingManager(const network::SocketId& socketId, std::shared_ptr<TurnPingManager>* pingManager) const {
        return pingManagersBySocketId_.TryValueFor(socketId, pingManager);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<network::SocketId, std::shared_ptr<TurnPingManager>> pingManagersBySocketId_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
