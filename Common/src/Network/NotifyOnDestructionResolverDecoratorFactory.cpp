#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"

#include "Network/NotifyOnDestructionResolverDecorator.h"

namespace tavrin {
namespace network {

NotifyOnDestructionResolverDecoratorFactory::NotifyOnDestructionResolverDecoratorFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<NotifyOnDestructionResolverDecorator>
NotifyOnDestructionResolverDecoratorFactory::CreateNotifyOnDestructionResolverDecorator(
    const std::shared_ptr<IResolver>& wrapped) const {
    return NotifyOnDestructionResolverDecorator::CreateNotifyOnDestructionResolverDecorator(wrapped, futureFactory_,
                                                                                            eventHandlerFactory_);
}

}  // namespace network
}  // namespace tavrin
