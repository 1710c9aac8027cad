#include "Common/Network/AcceptorManagerFactory.h"

#include "Network/AcceptorManager.h"

namespace tavrin {
namespace network {

AcceptorManagerFactory::AcceptorManagerFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), decoratorFactory_(decoratorFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<AcceptorManager> AcceptorManagerFactory::CreateAcceptorManager(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<AcceptorManager>(futureFactory_, decoratorFactory_, logger);
}

}  // namespace network
}  // namespace tavrin
