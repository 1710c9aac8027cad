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
// wait until no call of the subscription runs on any other thread. Calls are not serialised and take no lock:
// a call and Reset meet in one atomic word that holds the reset mark and the number of calls under way.
template <typename ObservableType, typename ErrorType>
class ResettableSubscriberAdapter : public ISubscriber<ObservableType, ErrorType> {
public:
    static constexpr int64_t kPendingEventsWaitSeconds = 15;

    using TargetType = std::shared_ptr<const ISubscriber<ObservableType, ErrorType>>;

    explicit ResettableSubscriberAdapter(TargetType target) : target_(std::move(target)) {}

    void OnNext(const ObservableType& value) const override {
        const EventGuard guard(*this);
        if (guard.Admitted()) {
            target_->OnNext(value);
        }
    }

    void OnCompleted() const override {
        const EventGuard guard(*this);
        if (guard.Admitted()) {
            target_->OnCompleted();
        }
    }

    void OnError(const ErrorType& error) const override {
        const EventGuard guard(*this);
        if (guard.Admitted()) {
            target_->OnError(error);
        }
    }

    // No call starts reaching the target from now on. The target is released once no admitted call runs: here
    // when none does, otherwise by the last of them as it ends. Its destruction runs the subscriber's own code.
    void Reset() {
        if (state_.fetch_or(kResetMark) == 0) {
            ReleaseTarget();
        }
    }

    int64_t GetNumberOfSubscriberEventsOnCallingThread() const { return ActiveSubscriberEvents::Count(this); }

    // Returns when the only calls still in progress are those the calling thread itself is inside of. A call
    // that outlasts the time limit is reported, and waited for still: returning while it runs would let its
    // owner free what the call uses.
    void WaitForPendingSubscriberEvents() {
        const int64_t ownCalls = GetNumberOfSubscriberEventsOnCallingThread();
        waiters_.fetch_add(1);
        std::unique_lock<std::mutex> lock(pendingEventsMutex_);
        const auto ended = [this, ownCalls] { return PendingEvents() == ownCalls; };
        while (!pendingEventsChanged_.wait_for(lock, std::chrono::seconds(kPendingEventsWaitSeconds), ended)) {
            TAVRIN_DEBUG_ASSERT(false, "Waited [" << kPendingEventsWaitSeconds << "s"
                                                  << "] for subscriber events to end, but was left with ["
                                                  << PendingEvents() << "] pending events, [" << ownCalls
                                                  << "] are from calling thread.");
        }
        lock.unlock();
        waiters_.fetch_sub(1);
    }

private:
    // state_ holds the reset mark in its lowest bit and the calls under way above it.
    static constexpr int64_t kResetMark = 1;
    static constexpr int64_t kOneCall = 2;

    int64_t PendingEvents() const { return state_.load() / kOneCall; }

    // Only once the mark is set and no call is under way: no call reads the target any more.
    void ReleaseTarget() const {
        if (!targetReleased_.exchange(true)) {
            TargetType released;
            released.swap(target_);
        }
    }

    // Counts a call for its whole length. A call counted before the reset mark was set is admitted and may use
    // the target; one counted after leaves at once. All operations on state_ are sequentially consistent, so
    // once Reset has set the mark no call is admitted, and the one that brings the count to zero after the
    // mark releases the target, after every admitted call's last use of it.
    class EventGuard {
    public:
        explicit EventGuard(const ResettableSubscriberAdapter& adapter)
            : adapter_(adapter), admitted_((adapter.state_.fetch_add(kOneCall) & kResetMark) == 0) {
            if (admitted_) {
                ActiveSubscriberEvents::Insert(&adapter_);
            }
        }

        ~EventGuard() {
            if (admitted_) {
                ActiveSubscriberEvents::Erase(&adapter_);
            }
            if (adapter_.state_.fetch_sub(kOneCall) == kResetMark + kOneCall) {
                adapter_.ReleaseTarget();
            }
            // Both operations are sequentially consistent: a waiter that registered after this load sees the
            // lowered count when it checks, so only a waiter registered before needs the notification.
            if (adapter_.waiters_.load() > 0) {
                { std::lock_guard<std::mutex> lock(adapter_.pendingEventsMutex_); }
                adapter_.pendingEventsChanged_.notify_all();
            }
        }

        EventGuard(const EventGuard&) = delete;
        EventGuard& operator=(const EventGuard&) = delete;

        bool Admitted() const { return admitted_; }

    private:
        const ResettableSubscriberAdapter& adapter_;
        const bool admitted_;
    };

    // Read by admitted calls; written once, by ReleaseTarget.
    mutable TargetType target_;
    mutable std::atomic<int64_t> state_{0};
    mutable std::atomic<bool> targetReleased_{false};
    mutable std::atomic<int64_t> waiters_{0};
    mutable std::condition_variable pendingEventsChanged_;
    mutable std::mutex pendingEventsMutex_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
