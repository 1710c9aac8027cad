#pragma once

#include "Common/Observable/ISubscriber.h"
#include "Common/Observable/Internal/ActiveSubscriberEvents.h"
#include "Common/System/Checks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// Forwards calls to its target until Reset, and counts the calls in progress, so that a disposing thread can
// wait until no call of the subscription runs on any other thread. Calls are not serialised.
template <typename ObservableType, typename ErrorType>
class ResettableSubscriberAdapter : public ISubscriber<ObservableType, ErrorType> {
public:
    static constexpr int64_t kPendingEventsWaitSeconds = 15;

    using TargetType = std::shared_ptr<const ISubscriber<ObservableType, ErrorType>>;

    explicit ResettableSubscriberAdapter(TargetType target) : target_(std::move(target)) {}

    void OnNext(const ObservableType& value) const override {
        if (const TargetType target = Acquire()) {
            const EventGuard guard(*this);
            target->OnNext(value);
        }
    }

    void OnCompleted() const override {
        if (const TargetType target = Acquire()) {
            const EventGuard guard(*this);
            target->OnCompleted();
        }
    }

    void OnError(const ErrorType& error) const override {
        if (const TargetType target = Acquire()) {
            const EventGuard guard(*this);
            target->OnError(error);
        }
    }

    // No call starts reaching the target from now on. The target is released outside the lock, since its
    // destruction runs the subscriber's own code.
    void Reset() {
        TargetType released;
        std::lock_guard<std::mutex> lock(targetMutex_);
        released.swap(target_);
    }

    int64_t GetNumberOfSubscriberEventsOnCallingThread() const { return ActiveSubscriberEvents::Count(this); }

    // Returns when the only calls still in progress are those the calling thread itself is inside of. A call
    // that outlasts the time limit is reported, and waited for still: returning while it runs would let its
    // owner free what the call uses.
    void WaitForPendingSubscriberEvents() {
        const int64_t ownCalls = GetNumberOfSubscriberEventsOnCallingThread();
        waiters_.fetch_add(1);
        std::unique_lock<std::mutex> lock(pendingEventsMutex_);
        const auto ended = [this, ownCalls] { return pendingEvents_.load() == ownCalls; };
        while (!pendingEventsChanged_.wait_for(lock, std::chrono::seconds(kPendingEventsWaitSeconds), ended)) {
            TAVRIN_DEBUG_ASSERT(false, "Waited [" << kPendingEventsWaitSeconds << "s"
                                                  << "] for subscriber events to end, but was left with ["
                                                  << pendingEvents_.load() << "] pending events, [" << ownCalls
                                                  << "] are from calling thread.");
        }
        lock.unlock();
        waiters_.fetch_sub(1);
    }

private:
    // Copies the target and, when there is one, counts the call as pending under the same lock, so that once
    // Reset has returned no call is added to the count: a disposer waits only for calls that reach the target.
    TargetType Acquire() const {
        std::lock_guard<std::mutex> lock(targetMutex_);
        if (target_) {
            pendingEvents_.fetch_add(1);
            ActiveSubscriberEvents::Insert(this);
        }
        return target_;
    }

    // Ends a call counted by Acquire.
    class EventGuard {
    public:
        explicit EventGuard(const ResettableSubscriberAdapter& adapter) : adapter_(adapter) {}

        ~EventGuard() {
            ActiveSubscriberEvents::Erase(&adapter_);
            adapter_.pendingEvents_.fetch_sub(1);
            // Both operations are sequentially consistent: a waiter that registered after this load sees the
            // lowered count when it checks, so only a waiter registered before needs the notification.
            if (adapter_.waiters_.load() > 0) {
                { std::lock_guard<std::mutex> lock(adapter_.pendingEventsMutex_); }
                adapter_.pendingEventsChanged_.notify_all();
            }
        }

        EventGuard(const EventGuard&) = delete;
        EventGuard& operator=(const EventGuard&) = delete;

    private:
        const ResettableSubscriberAdapter& adapter_;
    };

    TargetType target_;
    mutable std::mutex targetMutex_;
    mutable std::atomic<int64_t> pendingEvents_{0};
    mutable std::atomic<int64_t> waiters_{0};
    mutable std::condition_variable pendingEventsChanged_;
    mutable std::mutex pendingEventsMutex_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
