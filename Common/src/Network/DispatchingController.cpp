#include "Network/DispatchingController.h"

#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"

#include <functional>
#include <mutex>
#include <utility>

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
      pendingTimers_(std::make_shared<PendingTimerSet>()),
      releaseQueue_(std::make_shared<PacketReleaseQueue>()) {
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
    if (keepOrder_) {
        ProcessInOrder(packet, delay);
        return;
    }
    if (delay < kShortestTimerDelay) {
        dispatcher_->Dispatch([packet] { packet->Dispatch(); }, __PRETTY_FUNCTION__);
        return;
    }
    StartTimer(delay, [packet] { packet->Dispatch(); });
}

void DispatchingController::ProcessInOrder(const std::shared_ptr<IDispatchablePacket>& packet,
                                           const std::chrono::microseconds& delay) {
    const PacketReleaseQueue::Ticket ticket = releaseQueue_->Add(packet);
    // Released only from the dispatcher or a timer, never on the caller's thread, so that every
    // packet reaches its socket the same way and a later one cannot run there ahead of an earlier.
    auto release = [releaseQueue = releaseQueue_, ticket] { releaseQueue->Release(ticket); };
    try {
        if (delay < kShortestTimerDelay) {
            dispatcher_->Dispatch(std::move(release), __PRETTY_FUNCTION__);
        } else {
            StartTimer(delay, std::move(release));
        }
    } catch (...) {
        // Never leaves: the packets after it must not wait for it.
        releaseQueue_->Discard(ticket);
        throw;
    }
}

void DispatchingController::StartTimer(const std::chrono::microseconds& delay, std::function<void()>&& onTimeout) {
    const std::shared_ptr<environment::ITimer> timer = timerFactory_->CreateTimer(delay, "");
    TAVRIN_CHECK(timer != nullptr,
                 "The timer factory made no timer for a packet delayed by [" << delay.count() << "us]");
    pendingTimers_->Insert(timer);
    // A timer that cannot be armed would hold its packet in the set for ever.
    system::ScopeExit forgetTimer([this, &timer] { pendingTimers_->Remove(timer); });

    // The handler removes the timer it was made for (held weakly: the timer holds the handler),
    // not its argument, which a timer decorator may replace by the timer it wraps.
    timer->RegisterTimeoutHandler(
        [onTimeout = std::move(onTimeout), pendingTimers = pendingTimers_,
         weakTimer = std::weak_ptr<environment::ITimer>(timer)](const std::shared_ptr<environment::ITimer>&) {
            system::ScopeExit release([&pendingTimers, &weakTimer] {
                if (auto fired = weakTimer.lock()) {
                    pendingTimers->Remove(fired);
                }
            });
            onTimeout();
        });
    timer->Start();
    forgetTimer.Dismiss();
}

}  // namespace network
}  // namespace tavrin
