/*
 * Holds three shared factories from construction on, so that a caller asking for a timer manager
 * passes only the logger.
 */
#pragma once

#include <memory>

namespace tavrin {
namespace event {
// Names alone suffice for the shared pointers below; code that calls a manager's members needs its
// full definition.
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
}

namespace environment {

class NotifyOnDestructionTimerDecoratorFactory;
class TimerManager;

class TimerManagerFactory {
public:
    TimerManagerFactory(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                        const std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory>& decoratorFactory,
                        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory);

    // A new, empty manager that logs through the logger.
    std::shared_ptr<TimerManager> CreateTimerManager(const std::shared_ptr<logging::Logger>& logger) const;

private:
    // Shared ownership keeps the factories alive as long as this object, even after the creator
    // drops its own pointers.
    std::shared_ptr<threading::FutureFactory> futureFactory_;
    std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory> decoratorFactory_;
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace environment
}  // namespace tavrin
