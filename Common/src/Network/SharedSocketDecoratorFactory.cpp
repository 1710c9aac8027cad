/*
 * Holds the collaborators that shares have in common, so that the proxy can make a share by
 * passing nothing but itself. Creation goes through the static method of SharedSocketDecorator and
 * not the constructor, because that method also registers the event handlers.
 */
#include "Common/Network/SharedSocketDecoratorFactory.h"

#include "Common/Network/SharedSocketDecorator.h"

namespace tavrin {
namespace network {

SharedSocketDecoratorFactory::SharedSocketDecoratorFactory(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : disposableFactory_(disposableFactory),
      futureFactory_(futureFactory),
      eventHandlerFactory_(eventHandlerFactory),
      logger_(logger) {}

std::shared_ptr<SharedSocketDecorator> SharedSocketDecoratorFactory::CreateSharedSocketDecorator(
    const std::shared_ptr<ISharedSocketProxy>& proxy) const {
    return SharedSocketDecorator::CreateSharedSocketDecorator(proxy, disposableFactory_, futureFactory_,
                                                              eventHandlerFactory_, logger_);
}

}  // namespace network
}  // namespace tavrin
