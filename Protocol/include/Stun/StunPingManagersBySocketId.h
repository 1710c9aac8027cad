#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Stun/StunPingManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The ping bundle of every socket of a peer connection. Safe for any thread.
class StunPingManagersBySocketId : public std::enable_shared_from_this<StunPingManagersBySocketId> {
public:
    explicit StunPingManagersBySocketId(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : disposableFactory_(disposableFactory) {}

    bool ContainsPingManagerForSocketId(const network::SocketId& socketId) const;
    // Disposing the result removes the socket's entry (also after a refused add).
    std::unique_ptr<disposable::IDisposable> AddPingManager(const network::SocketId& socketId,
                                                            const std::shared_ptr<StunPingManager>& pingManager);
    void RemovePingManager(const network::SocketId& socketId);
    // *pingManager is emptied when the socket has none.
    bool TryGetPingManager(const network::SocketId& socketId, std::shared_ptr<StunPingManager>* pingManager) const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<network::SocketId, std::shared_ptr<StunPingManager>> table_{19};
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
