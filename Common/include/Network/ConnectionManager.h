#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Container/ThreadsafeSet.h"
#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/IFuture.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace network {

class NotifyOnDestructionSocketDecorator;
class NotifyOnDestructionSocketDecoratorFactory;

// The sockets living on one server's loop: keeps each registered socket until it closes or StopAll,
// hands out decorated sockets whose destruction can be awaited, and keeps shared UDP sockets
// findable by identity. Any thread may call it; it never holds two of its locks at once.
class ConnectionManager : public std::enable_shared_from_this<ConnectionManager> {
public:
    static constexpr uint32_t kTableBuckets = 19;

    ConnectionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                      const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory>& decoratorFactory,
                      const std::shared_ptr<logging::Logger>& logger);

    // On success the caller uses only *decoratedSocket from then on; a socket whose identity already
    // has a live decorator is refused and closed.
    bool TryRegisterSocket(const std::shared_ptr<ISocket>& socket, std::shared_ptr<ISocket>* decoratedSocket);
    // An accepted socket: kept until it closes, not decorated.
    bool TryRegisterTcpSocket(const std::shared_ptr<ISocket>& socket);
    // Closes every registered socket; later registrations work as before.
    void StopAll();

    bool TryRegisterSharedSocket(const std::shared_ptr<ISharedSocketProxy>& proxy,
                                 const std::shared_ptr<threading::IFuture<void>>& destructionFuture);
    // True for a live proxy, open or not; an entry whose proxy is gone is removed.
    bool TryGetSharedSocket(const SocketId& socketId, std::shared_ptr<ISharedSocketProxy>* proxy);
    // The first live, open proxy; dead and closed entries met on the way are removed.
    bool TryGetFirstSharedSocket(std::shared_ptr<ISharedSocketProxy>* proxy);
    // The destruction future of the live decorator registered under the identity.
    bool TryGetDestructionFuture(const SocketId& socketId, std::shared_ptr<threading::IFuture<void>>* future) const;
    // Completes once every decorator alive at the call has been destroyed.
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const;

    // The closed listener installed on every registered socket.
    void OnSocketClosed(const std::shared_ptr<ISocket>& socket);

private:
    using SharedSocketEntry = std::pair<std::weak_ptr<ISharedSocketProxy>, std::shared_ptr<threading::IFuture<void>>>;
    using DecoratorEntry =
        std::pair<std::weak_ptr<NotifyOnDestructionSocketDecorator>, std::shared_ptr<threading::IFuture<void>>>;

    void InstallClosedListener(const std::shared_ptr<ISocket>& socket);

    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    container::ThreadsafeLookupTable<SocketId, SharedSocketEntry> sharedSockets_;
    container::ThreadsafeSet<std::shared_ptr<ISocket>> sockets_;
    container::ThreadsafeLookupTable<SocketId, DecoratorEntry> decorators_;
};

}  // namespace network
}  // namespace tavrin
