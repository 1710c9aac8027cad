/*
 * Creates connection managers that share the same future and decorator factories, each with the
 * logger passed for it. They are made as shared_ptr because a manager takes weak references to
 * itself when registering sockets, which fails without shared ownership.
 */
#include "Common/Network/ConnectionManagerFactory.h"

#include "Common/Network/ConnectionManager.h"

namespace tavrin {
namespace network {

ConnectionManagerFactory::ConnectionManagerFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), decoratorFactory_(decoratorFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<ConnectionManager> ConnectionManagerFactory::CreateConnectionManager(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<ConnectionManager>(futureFactory_, decoratorFactory_, logger);
}

}  // namespace network
}  // namespace tavrin
