#pragma once

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace threading {
class FutureFactory;
}

namespace network {

class IAcceptor;
class NotifyOnDestructionAcceptorDecorator;

class NotifyOnDestructionAcceptorDecoratorFactory {
public:
    NotifyOnDestructionAcceptorDecoratorFactory(
        const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    std::shared_ptr<NotifyOnDestructionAcceptorDecorator> CreateNotifyOnDestructionAcceptorDecorator(
        const std::shared_ptr<IAcceptor>& wrapped) const;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
