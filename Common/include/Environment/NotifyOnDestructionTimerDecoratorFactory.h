/*
 * Wraps an existing timer in a decorator, keeping the future factory from construction so that a
 * caller passes only the timer.
 */
#pragma once

#include <memory>

namespace tavrin {
namespace threading {
// Forward declarations are enough here because the types appear only inside shared pointers.
class FutureFactory;
}

namespace environment {

class ITimer;
class NotifyOnDestructionTimerDecorator;

class NotifyOnDestructionTimerDecoratorFactory {
public:
    explicit NotifyOnDestructionTimerDecoratorFactory(
        const std::shared_ptr<const threading::FutureFactory>& futureFactory);

    std::shared_ptr<NotifyOnDestructionTimerDecorator> CreateNotifyOnDestructionTimerDecorator(
        const std::shared_ptr<ITimer>& timer) const;

private:
    std::shared_ptr<const threading::FutureFactory> futureFactory_;
};

}  // namespace environment
}  // namespace tavrin
