#include "Environment/TimerManager.h"

#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/FutureFactory.h"
#include "Environment/NotifyOnDestructionTimerDecorator.h"

#include <vector>

namespace tavrin {
namespace environment {

TimerManager::TimerManager(const std::shared_ptr<NotifyOnDestructionTimerDecoratorFactory>& decoratorFactory,
                           const std::shared_ptr<threading::FutureFactory>& futureFactory,
                           const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                           const std::shared_ptr<logging::Logger>& logger)
    : decoratorFactory_(decoratorFactory),
      futureFactory_(futureFactory),
      logger_(logger),
      decoratorDestroyedEvent_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      decorators_(kDecoratorBuckets) {}

bool TimerManager::TryRegisterTimer(const std::shared_ptr<ITimer>& timer, std::shared_ptr<ITimer>* decoratedTimer) {
    if (!timers_.Insert(timer)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert the timer [" << *timer << "] in the timers collection");
        return false;
    }
    system::ScopeExit removeTimer([this, timer] { timers_.Remove(timer); });

    auto self = shared_from_this();
    auto decorator = decoratorFactory_->CreateNotifyOnDestructionTimerDecorator(timer);
    auto cleanUp = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        decorator->GetDestructionFuture(),
        [weakSelf = std::weak_ptr<TimerManager>(self), timer](
            const threading::IFuture<void>&, const std::shared_ptr<threading::IPromise<void>>& promise) {
            if (auto manager = weakSelf.lock()) {
                // Only the mapping of a decorator that is gone: a refused second registration of the
                // same timer releases its own decorator and must not drop the first one's mapping.
                if (!manager->decorators_.RemoveMappingIf(
                        timer, [](const DecoratorEntry* entry) { return entry->first.expired(); })) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to remove decorator mapping for timer [" << *timer << "]");
                }
                // The timer can no longer be reached by anyone: letting go of it here also ends the
                // reference cycle through its handlers for timers that never reported a stop (a
                // one-shot expiry, a timer never started).
                manager->timers_.Remove(timer);
                manager->decoratorDestroyedEvent_->Trigger();
            }
            promise->Resolve();
        });
    if (!decorators_.Insert(timer, DecoratorEntry(decorator, cleanUp->Share()))) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to insert the timer decorator [" << *decorator << "] in the decorator collection");
        return false;
    }
    system::ScopeExit removeMapping([this, timer] { decorators_.RemoveMapping(timer); });

    // The timer's handlers hold the manager weakly: the manager holds the timer until its decorator is
    // gone, and a decorator dropped after the loop has ended may never report it.
    const std::weak_ptr<TimerManager> weakSelf = self;
    timer->RegisterErrorHandler(
        [weakSelf](int errorCode, const std::string& message, const std::shared_ptr<ITimer>& failed) {
            if (const auto manager = weakSelf.lock()) {
                manager->StopDueToError(errorCode, message, failed);
            } else {
                failed->Stop();
            }
        });
    timer->RegisterStoppedHandler([weakSelf](const std::shared_ptr<ITimer>& stopped) {
        if (const auto manager = weakSelf.lock()) {
            manager->OnTimerStopped(stopped);
        }
    });

    removeMapping.Dismiss();
    removeTimer.Dismiss();
    *decoratedTimer = decorator;
    return true;
}

void TimerManager::StopAll() {
    timers_.Visit([](const std::shared_ptr<ITimer>& timer) { timer->Stop(); });
    timers_.Clear();
}

std::shared_ptr<threading::IFuture<void>> TimerManager::GetAllDestructionFutures() const {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    decorators_.Visit([&futures](const std::shared_ptr<ITimer>&, const DecoratorEntry& entry) {
        if (auto decorator = entry.first.lock()) {
            futures.push_back(decorator->GetDestructionFuture());
        }
    });
    return futureFactory_->Aggregate<void>(futures);
}

void TimerManager::OnTimerStopped(const std::shared_ptr<ITimer>& timer) {
    timers_.Remove(timer);
}

void TimerManager::StopDueToError(int errorCode, const std::string& message, const std::shared_ptr<ITimer>& timer) {
    TAVRIN_DEBUG_ASSERT(false, "An error occurred on timer ["
                                   << *timer << "], it will be closed. The error message was [" << message
                                   << "]. The Error code was [" << errorCode << "].");
    timer->Stop();
}

}  // namespace environment
}  // namespace tavrin
