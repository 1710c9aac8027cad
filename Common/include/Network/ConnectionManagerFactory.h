/*
 * Keeps the collaborators for making connection managers, so a caller supplies only a logger for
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

class ConnectionManager;
class NotifyOnDestructionSocketDecoratorFactory;

class ConnectionManagerFactory {
public:
    ConnectionManagerFactory(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                             const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory>& decoratorFactory,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // ConnectionManager derives from enable_shared_from_this, so it must be owned by a shared_ptr,
    // as it is here; an instance on the stack could not obtain a shared_ptr to itself.
    std::shared_ptr<ConnectionManager> CreateConnectionManager(const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
