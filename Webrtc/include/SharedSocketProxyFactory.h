#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/ThreadFactory.h"
#include "Webrtc/StunUsernameToSharedSocketDecoratorFactory.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event

namespace webrtc {

class SharedSocketProxy;

// Makes the proxy of one shared UDP socket, each with a demultiplexer of its own.
class SharedSocketProxyFactory {
public:
    SharedSocketProxyFactory(
        const std::shared_ptr<const StunUsernameToSharedSocketDecoratorFactory>& demultiplexerFactory,
        const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const threading::ThreadFactory>& threadFactory);

    // The socket's destruction future resolves once the real socket object is destroyed (the
    // connection manager's TryGetDestructionFuture).
    std::shared_ptr<SharedSocketProxy> CreateSharedSocketProxy(
        const std::shared_ptr<network::ISocket>& socket,
        const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const StunUsernameToSharedSocketDecoratorFactory> demultiplexerFactory_;
    const std::shared_ptr<const network::SharedSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
