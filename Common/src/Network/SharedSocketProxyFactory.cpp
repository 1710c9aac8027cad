/*
 * Builds shared socket proxies from the four factories it keeps, adding the socket, logger and
 * router given for each one. Every proxy gets the same factories but a router of its own.
 */
#include "Common/Network/SharedSocketProxyFactory.h"

#include "Network/SharedSocketProxy.h"

#include "Common/Memory/Buffer2.h"

namespace tavrin {
namespace network {

SharedSocketProxyFactory::SharedSocketProxyFactory(
    const std::shared_ptr<const SharedSocketDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::ThreadFactory>& threadFactory)
    : decoratorFactory_(decoratorFactory),
      futureFactory_(futureFactory),
      eventHandlerFactory_(eventHandlerFactory),
      threadFactory_(threadFactory) {}

std::shared_ptr<SharedSocketProxy> SharedSocketProxyFactory::CreateSharedSocketProxy(
    const std::shared_ptr<ISocket>& socket,
    const std::shared_ptr<threading::ISharedFuture<void>>& socketDestructionFuture,
    const std::shared_ptr<logging::Logger>& logger, ReadRouterType&& readRouter) const {
    auto proxy =
        std::make_shared<SharedSocketProxy>(socket, socketDestructionFuture, logger, std::move(readRouter),
                                            decoratorFactory_, futureFactory_, eventHandlerFactory_, threadFactory_);
    // Done here because only now does a shared_ptr own the proxy, which it needs before it can
    // give out references to itself. Callers therefore receive a proxy that is already
    // initialized.
    proxy->Initialize();
    return proxy;
}

}  // namespace network
}  // namespace tavrin
