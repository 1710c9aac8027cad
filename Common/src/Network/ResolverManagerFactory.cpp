/*
 * Creates resolver managers that share one future factory and one decorator factory, while the
 * logger is chosen by the caller for each manager. Every call makes a new manager, so resolvers
 * registered with one are not closed through another.
 */
#include "Common/Network/ResolverManagerFactory.h"

#include "Network/ResolverManager.h"

namespace tavrin {
namespace network {

ResolverManagerFactory::ResolverManagerFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), decoratorFactory_(decoratorFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<ResolverManager> ResolverManagerFactory::CreateResolverManager(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<ResolverManager>(futureFactory_, decoratorFactory_, logger);
}

}  // namespace network
}  // namespace tavrin
