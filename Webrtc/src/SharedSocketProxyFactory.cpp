/*
 * Assembles shared socket proxies out of factories stored once at construction, so that a caller
 * brings just the real socket, the future of its destruction and a logger. The stored factories
 * are handed on unchanged to the proxy's static creator.
 */
#include "Webrtc/SharedSocketProxyFactory.h"

#include "SharedSocketProxy.h"

namespace tavrin {
namespace webrtc {

SharedSocketProxyFactory::SharedSocketProxyFactory(
    const std::shared_ptr<const StunUsernameToSharedSocketDecoratorFactory>& demultiplexerFactory,
    const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::ThreadFactory>& threadFactory)
    : demultiplexerFactory_(demultiplexerFactory),
      decoratorFactory_(decoratorFactory),
      futureFactory_(futureFactory),
      eventHandlerFactory_(eventHandlerFactory),
      threadFactory_(threadFactory) {}

std::shared_ptr<SharedSocketProxy> SharedSocketProxyFactory::CreateSharedSocketProxy(
    const std::shared_ptr<network::ISocket>& socket,
    const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
    const std::shared_ptr<logging::Logger>& logger) const {
    // The demultiplexer is requested here, per call, and goes straight into the proxy.
    // SocketRegistry later reaches it through GetDemultiplexer to add the STUN user name of a
    // connection.
    return SharedSocketProxy::CreateSharedSocketProxy(
        socket, socketDestructionFuture, demultiplexerFactory_->CreateStunUsernameToSharedSocketDecorator(),
        decoratorFactory_, futureFactory_, eventHandlerFactory_, threadFactory_, logger);
}

}  // namespace webrtc
}  // namespace tavrin
