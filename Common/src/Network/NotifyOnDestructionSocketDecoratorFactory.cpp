#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"

#include "Network/NotifyOnDestructionSocketDecorator.h"

namespace tavrin {
namespace network {

NotifyOnDestructionSocketDecoratorFactory::NotifyOnDestructionSocketDecoratorFactory(
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : futureFactory_(futureFactory),
      eventHandlerFactory_(eventHandlerFactory),
      singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory) {}

std::shared_ptr<NotifyOnDestructionSocketDecorator>
NotifyOnDestructionSocketDecoratorFactory::CreateNotifyOnDestructionSocketDecorator(
    const std::shared_ptr<ISocket>& socket) const {
    return NotifyOnDestructionSocketDecorator::CreateNotifyOnDestructionSocketDecorator(
        socket, futureFactory_, eventHandlerFactory_, singleRegistrationEventHandlerFactory_);
}

}  // namespace network
}  // namespace tavrin
