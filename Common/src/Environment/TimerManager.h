#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Container/ThreadsafeSet.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandler.h"
#include "Common/Threading/IFuture.h"

#include <memory>
#include <string>
#include <utility>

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

namespace environment {

class NotifyOnDestructionTimerDecorator;
class NotifyOnDestructionTimerDecoratorFactory;

// Keeps the timers of one component (server, resolver, TCP socket): stops them all at once, stops a
// timer that fails, and hands out one future that resolves when every decorator it gave out is gone.
class TimerManager : public std::enable_shared_from_this<TimerManager> {
public:
    static constexpr uint32_t kDecoratorBuckets = 19;

    TimerManager(const std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory>& decoratorFactory,
                 const std::shared_ptr<threading::FutureFactory>& futureFactory,
                 const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                 const std::shared_ptr<logging::Logger>& logger);

    // *decoratedTimer is written only on success; a timer registered before is refused.
    bool TryRegisterTimer(const std::shared_ptr<ITimer>& timer, std::shared_ptr<ITimer>* decoratedTimer);
    void StopAll();
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const;

    // The handlers installed on every registered timer.
    void OnTimerStopped(const std::shared_ptr<ITimer>& timer);
    void StopDueToError(int errorCode, const std::string& message, const std::shared_ptr<ITimer>& timer);

private:
    using DecoratorEntry =
        std::pair<std::weak_ptr<NotifyOnDestructionTimerDecorator>, std::shared_ptr<threading::IFuture<void>>>;

    const std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<event::EventHandler<>> decoratorDestroyedEvent_;
    container::ThreadsafeSet<std::shared_ptr<ITimer>> timers_;
    container::ThreadsafeLookupTable<std::shared_ptr<ITimer>, DecoratorEntry> decorators_;
};

}  // namespace environment
}  // namespace tavrin
