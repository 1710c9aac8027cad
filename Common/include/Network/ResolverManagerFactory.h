#pragma once

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace network {

class ResolverManager;
class NotifyOnDestructionResolverDecoratorFactory;

class ResolverManagerFactory {
public:
    ResolverManagerFactory(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                           const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory>& decoratorFactory,
                           const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    std::shared_ptr<ResolverManager> CreateResolverManager(const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<NotifyOnDestructionResolverDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
