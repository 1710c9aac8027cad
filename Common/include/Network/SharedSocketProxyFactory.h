#pragma once

#include "Common/Network/ISocketReaderWriter.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
class ThreadFactory;
template <typename T>
class ISharedFuture;
}  // namespace threading

namespace network {

class ISocket;
class SharedSocketDecoratorFactory;
class SharedSocketProxy;

// Makes the proxies through which several sharers use one UDP socket.
class SharedSocketProxyFactory {
public:
    // Hands one datagram of the shared socket to the sharer it belongs to (by STUN user name or by
    // address pair), through that sharer's TriggerRead; a datagram that matches none is dropped.
    using ReadRouterType =
        std::function<void(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                           const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair)>;

    SharedSocketProxyFactory(const std::shared_ptr<const SharedSocketDecoratorFactory>& decoratorFactory,
                             const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<const threading::ThreadFactory>& threadFactory);

    // The socket's destruction future tells the proxy when the real socket is gone (see
    // NotifyOnDestructionSocketDecorator).
    std::shared_ptr<SharedSocketProxy> CreateSharedSocketProxy(
        const std::shared_ptr<ISocket>& socket,
        const std::shared_ptr<threading::ISharedFuture<void>>& socketDestructionFuture,
        const std::shared_ptr<logging::Logger>& logger, ReadRouterType&& readRouter) const;

private:
    const std::shared_ptr<const SharedSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
};

}  // namespace network
}  // namespace tavrin
