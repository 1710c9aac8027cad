#include "Network/DispatchingController.h"

#include "System/Checks.h"
#include "System/ScopeExit.h"

#include <mutex>

namespace tavrin {
namespace network {
namespace {

constexpr std::chrono::microseconds kShortestTimerDelay{1};

// The strategies keep their state unguarded, and the loss and reordering strategies of both
// directions share their random generators, so one lock serialises every decision of every
// controller. Decisions are short and emulation is a test facility.
std::mutex& StrategyMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

DispatchingController::DispatchingController(const std::shared_ptr<ITimerFactory>& timerFactory,
                                             const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                             const std::shared_ptr<IDispatchingStrategy>& strategy)
    : timerFactory_(timerFactory),
      dispatcher_(dispatcher),
      strategy_(strategy),
      pendingTimers_(std::make_shared<PendingTimerSet>()) {
    TAVRIN_CHECK(timerFactory_ != nullptr, "A dispatching controller needs a timer factory");
    TAVRIN_CHECK(dispatcher_ != nullptr, "A dispatching controller needs a dispatcher");
    TAVRIN_CHECK(strategy_ != nullptr, "A dispatching controller needs a strategy");
}

void DispatchingController::Process(const std::shared_ptr<IDispatchablePacket>& packet) {
    std::chrono::microseconds delay{0};
    bool shouldDispatch = false;
    {
        std::lock_guard<std::mutex> lock(StrategyMutex());
        shouldDispatch = strategy_->ShouldDispatchPacket(packet, &delay);
    }
    if (!shouldDispatch) {
        // Dropped: a write's completion handler is never called.
        return;
    }
    if (delay < kShortestTimerDelay) {
        dispatcher_->Dispatch([packet] { packet->Dispatch(); }, __PRETTY_FUNCTION__);
        return;
    }
    DispatchLater(packet, delay);
}

void DispatchingController::DispatchLater(const std::shared_ptr<IDispatchablePacket>& packet,
                                          const std::chrono::microseconds& delay) {
    const std::shared_ptr<environment::ITimer> timer = timerFactory_->CreateTimer(delay, "");
    TAVRIN_CHECK(timer != nullptr,
                 "The timer factory made no timer for a packet delayed by [" << delay.count() << "us]");
    pendingTimers_->Insert(timer);
    // A timer that cannot be armed would hold its packet in the set for ever.
    system::ScopeExit forgetTimer([this, &timer] { pendingTimers_->Remove(timer); });

    // The handler removes the timer it was made for (held weakly: the timer holds the handler),
    // not its argument, which a timer decorator may replace by the timer it wraps.
    timer->RegisterTimeoutHandler(
        [packet, pendingTimers = pendingTimers_,
         weakTimer = std::weak_ptr<environment::ITimer>(timer)](const std::shared_ptr<environment::ITimer>&) {
            system::ScopeExit release([&pendingTimers, &weakTimer] {
                if (auto fired = weakTimer.lock()) {
                    pendingTimers->Remove(fired);
                }
            });
            packet->Dispatch();
        });
    timer->Start();
    forgetTimer.Dismiss();
}

}  // namespace network
}  // namespace tavrin
