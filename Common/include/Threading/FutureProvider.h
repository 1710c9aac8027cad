#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IFutureContinuation.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace threading {

// The slot for a future that does not exist yet: continuations added before the future is set are
// handed to it, in order, when it is. F is a pointer to a future (the system uses shared_ptr to
// IFuture<void>).
template <typename F>
class FutureProvider {
public:
    explicit FutureProvider(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

    void SetFuture(F&& future) {
        std::list<std::weak_ptr<IFutureContinuation>> pending;
        F stored;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            TAVRIN_CHECK(!future_, "Future can only be set once in future provider");
            future_ = std::move(future);
            stored = future_;
            pending.swap(pending_);
        }
        condition_.notify_all();
        // Outside the lock: a settled future runs the continuations right here.
        for (const auto& continuation : pending) {
            stored->AddContinuation(continuation);
        }
    }

    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) {
        const std::shared_ptr<IFutureContinuation> alive = continuation.lock();
        if (!alive) {
            return;
        }
        F stored;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!future_) {
                pending_.push_back(continuation);
                return;
            }
            stored = future_;
        }
        stored->AddContinuation(continuation);
    }

    // Waits for the future to be set and then for it to settle, in all about the time-out.
    FutureStatus WaitFor(const std::chrono::microseconds& timeout) {
        const auto start = timeProvider_->GetSteadyClockTimePoint();
        F stored;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait_for(lock, timeout, [this] { return static_cast<bool>(future_); });
            stored = future_;
        }
        if (!stored) {
            return FutureStatus::Timeout;
        }
        const auto remaining = timeout - (timeProvider_->GetSteadyClockTimePoint() - start);
        if (remaining.count() <= 0) {
            return FutureStatus::Timeout;
        }
        return stored->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(remaining));
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::list<std::weak_ptr<IFutureContinuation>> pending_;
    F future_;
};

}  // namespace threading
}  // namespace tavrin
