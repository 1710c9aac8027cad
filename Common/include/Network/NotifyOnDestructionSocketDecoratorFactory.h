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

// Makes the decorators through which a server hands out the sockets it registered.
class NotifyOnDestructionSocketDecoratorFactory {
public:
    NotifyOnDestructionSocketDecoratorFactory(
        const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    std::shared_ptr<NotifyOnDestructionSocketDecorator> CreateNotifyOnDestructionSocketDecorator(
        const std::shared_ptr<ISocket>& socket) const;

    const std::shared_ptr<threading::FutureFactory>& GetFutureFactory() const { return futureFactory_; }
    const std::shared_ptr<const event::EventHandlerFactory>& GetEventHandlerFactory() const {
        return eventHandlerFactory_;
    }
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
    GetSingleRegistrationEventHandlerFactory() const {
        return singleRegistrationEventHandlerFactory_;
    }

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
