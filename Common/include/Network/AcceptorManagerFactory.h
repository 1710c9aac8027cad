/*
 * Keeps the collaborators for making acceptor managers, so a caller supplies only a logger for
 * each one.
 */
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

class AcceptorManager;
class NotifyOnDestructionAcceptorDecoratorFactory;

class AcceptorManagerFactory {
public:
    AcceptorManagerFactory(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                           const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory>& decoratorFactory,
                           const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // AcceptorManager is only declared here, so code that calls into the result must include its
    // definition too.
    std::shared_ptr<AcceptorManager> CreateAcceptorManager(const std::shared_ptr<logging::Logger>& logger) const;

private:
    // Const members fix the collaborators for the factory's lifetime and rule out assigning one
    // factory to another.
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<NotifyOnDestructionAcceptorDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
