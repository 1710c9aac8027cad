/*
 * Hands the same three shared factories to every manager it creates; only the logger is chosen per
 * call.
 */
#include "Common/Environment/TimerManagerFactory.h"

#include "Environment/TimerManager.h"

namespace tavrin {
namespace environment {

TimerManagerFactory::TimerManagerFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
    : futureFactory_(futureFactory), decoratorFactory_(decoratorFactory), eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<TimerManager> TimerManagerFactory::CreateTimerManager(
    const std::shared_ptr<logging::Logger>& logger) const {
    // Shared ownership is required: TryRegisterTimer calls shared_from_this, which throws on a
    // manager no shared pointer owns.
    return std::make_shared<TimerManager>(decoratorFactory_, futureFactory_, eventHandlerFactory_, logger);
}

}  // namespace environment
}  // namespace tavrin
