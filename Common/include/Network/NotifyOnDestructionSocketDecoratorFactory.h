#pragma once

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace threading {
class FutureFactory;
}

namespace network {

class ISocket;
class NotifyOnDestructionSocketDecorator;

// Wraps sockets so that their owners can wait for their destruction.
class NotifyOnDestructionSocketDecoratorFactory {
public:
    NotifyOnDestructionSocketDecoratorFactory(
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    std::shared_ptr<NotifyOnDestructionSocketDecorator> CreateNotifyOnDestructionSocketDecorator(
        const std::shared_ptr<ISocket>& socket) const;

private:
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
