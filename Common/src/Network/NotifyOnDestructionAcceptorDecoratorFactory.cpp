#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"

#include "Network/NotifyOnDestructionAcceptorDecorator.h"

namespace tavrin {
namespace network {

NotifyOnDestructionAcceptorDecoratorFactory::NotifyOnDestructionAcceptorDecoratorFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<NotifyOnDestructionAcceptorDecorator>
NotifyOnDestructionAcceptorDecoratorFactory::CreateNotifyOnDestructionAcceptorDecorator(
    const std::shared_ptr<IAcceptor>& wrapped) const {
    return NotifyOnDestructionAcceptorDecorator::CreateNotifyOnDestructionAcceptorDecorator(wrapped, futureFactory_,
                                                                                            eventHandlerFactory_);
}

}  // namespace network
}  // namespace tavrin
