/*
 * Lets a test decide when dispatched work runs, on its own thread and in simulated time. Immediate
 * work goes into a queue that RunQueued empties, while delayed work waits in a list with its due
 * time until Advance reaches it. Both stores and the internal time are guarded by one mutex, which
 * is released while work runs, so work may dispatch or schedule more.
 */
#pragma once

#include "CommonTest/SettableTimeProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A dispatcher run by the test on a fake clock: queued work runs when the test drains the queue, delayed
// work when the test moves the clock past its time (the time provider moves with it). With `refuses`
// set it refuses work as a full queue does.
class ManualDispatcherWithDelay : public threading::IDispatcherWithDelay {
public:
    explicit ManualDispatcherWithDelay(std::shared_ptr<tavrin::test::SettableTimeProvider> clock)
        : clock_(std::move(clock)) {}

    // Same as Post: work is never run inside the call, even when it is dispatched from work that
    // is running.
    void Dispatch(std::function<void()>&& work, const char*) override { Queue(std::move(work)); }
    void Post(std::function<void()>&& work, const char*) override { Queue(std::move(work)); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ManualDispatcherWithDelay"; }

    // The disposable and the list entry share one flag. Cancelling only sets it; the entry stays
    // in the list until its time comes and is then dropped without running.
    std::unique_ptr<disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds& delay,
                                                                  std::function<void()>&& work, const char*) override {
        auto cancelled = Schedule(delay, std::move(work));
        return disposable::DisposableFactory().CreateAnyDisposable([cancelled] { *cancelled = true; });
    }
    void DispatchIn(const std::chrono::milliseconds& delay, std::function<void()>&& work, const char*) override {
        Schedule(delay, std::move(work));
    }

    // Runs queued work, including work queued meanwhile.
    void RunQueued() {
        while (true) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) {
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            // Run after the lock is released, because the work may call Dispatch or Post, which
            // take the same mutex.
            work();
        }
    }

    // Moves the clock in steps of at most one millisecond, running what becomes due and the queue.
    void Advance(std::chrono::milliseconds duration) {
        // Work queued earlier runs before time moves, so delays it schedules count from the
        // present moment. A duration of zero does only this.
        RunQueued();
        for (auto step = std::chrono::milliseconds(0); step < duration; step += std::chrono::milliseconds(1)) {
            // The shared clock and now_ move together, before any work runs, so work sees the time
            // at which it became due. Moving the clock directly leaves now_ behind and makes
            // nothing due.
            clock_->Advance(std::chrono::milliseconds(1));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                now_ += std::chrono::milliseconds(1);
            }
            RunDue();
            RunQueued();
        }
    }

    // Delays of the scheduled work that is neither cancelled nor run yet.
    std::vector<std::chrono::milliseconds> PendingDelays() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::chrono::milliseconds> delays;
        for (const auto& entry : delayed_) {
            if (!*entry.cancelled) {
                delays.push_back(entry.delay);
            }
        }
        return delays;
    }
    size_t QueuedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

    std::atomic<bool> refuses{false};

private:
    struct Delayed {
        std::chrono::milliseconds due;
        std::chrono::milliseconds delay;
        std::function<void()> work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void Queue(std::function<void()>&& work) {
        // Checked before anything is stored, so refused work is not run later, and work accepted
        // earlier is unaffected.
        if (refuses.load()) {
            throw std::runtime_error("PCT queue overflow on [ManualDispatcherWithDelay]");
        }
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }

    std::shared_ptr<std::atomic<bool>> Schedule(std::chrono::milliseconds delay, std::function<void()>&& work) {
        if (refuses.load()) {
            throw std::runtime_error("PCT queue overflow on [ManualDispatcherWithDelay]");
        }
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> lock(mutex_);
        // The due time is absolute: a delay of 3 ms scheduled at now_ = 10 is due at 13 and runs
        // in the third step of Advance.
        delayed_.push_back(Delayed{now_ + delay, delay, std::move(work), cancelled});
        return cancelled;
    }

    // Runs due work one entry at a time, earliest first, and searches again after each, so work
    // scheduled meanwhile with no delay runs in the same pass.
    void RunDue() {
        while (true) {
            Delayed entry;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto due = delayed_.end();
                for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
                    // The strict comparison keeps the first entry found, so work due at the same
                    // time runs in the order it was scheduled.
                    if (it->due <= now_ && (due == delayed_.end() || it->due < due->due)) {
                        due = it;
                    }
                }
                if (due == delayed_.end()) {
                    return;
                }
                entry = std::move(*due);
                delayed_.erase(due);
            }
            // Read just before running, so work can still cancel another entry that is due at the
            // same moment.
            if (!*entry.cancelled) {
                entry.work();
            }
        }
    }

    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::vector<Delayed> delayed_;
    // Time since construction, advanced only by Advance; due times are measured against it and not
    // against clock_.
    std::chrono::milliseconds now_{0};
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
