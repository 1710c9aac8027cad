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

class IResolver;
class NotifyOnDestructionResolverDecorator;

class NotifyOnDestructionResolverDecoratorFactory {
public:
    NotifyOnDestructionResolverDecoratorFactory(
        const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    std::shared_ptr<NotifyOnDestructionResolverDecorator> CreateNotifyOnDestructionResolverDecorator(
        const std::shared_ptr<IResolver>& wrapped) const;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
