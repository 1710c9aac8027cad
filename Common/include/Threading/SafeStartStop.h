#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace tavrin {
namespace threading {

// Makes an object's start and stop idempotent and lets each run only in the right state: after
// construction only a start can run; while a start runs, other starts and every stop do nothing;
// after a completed start only a stop can run, and after a completed stop only a start.
// Work that throws undoes its claim, so the object can be started (or stopped) again and waiters
// are released instead of waiting for a state that will never come.
class SafeStartStop {
public:
    SafeStartStop() = default;
    SafeStartStop(const SafeStartStop&) = delete;
    SafeStartStop& operator=(const SafeStartStop&) = delete;
    ~SafeStartStop();

    // Runs the work unless a start is already claimed; then returns at once.
    template <typename Work>
    void GuardedStart(Work&& work) {
        if (startClaimed_.exchange(true)) {
            return;
        }
        RunStart(work);
    }

    // As GuardedStart, but when a start is already claimed waits until it has completed.
    template <typename Work>
    void GuardedStartAndWait(Work&& work) {
        if (startClaimed_.exchange(true)) {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return started_.load() || !startClaimed_.load(); });
            return;
        }
        RunStart(work);
    }

    // Runs the work unless a stop is already claimed (also before the first start); then returns.
    template <typename Work>
    void GuardedStop(Work&& work) {
        if (stopClaimed_.exchange(true)) {
            return;
        }
        RunStop(work);
    }

    // As GuardedStop, but when a stop is already claimed waits until the object is no longer started.
    template <typename Work>
    void GuardedStopAndWait(Work&& work) {
        if (stopClaimed_.exchange(true)) {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return !started_.load() || !stopClaimed_.load(); });
            return;
        }
        RunStop(work);
    }

    bool IsStopClaimed() const { return stopClaimed_.load(); }
    bool IsStartClaimed() const { return startClaimed_.load(); }
    bool IsStarting() const { return starting_.load(); }
    bool IsStarted() const { return started_.load(); }
    bool IsStopping() const { return stopping_.load(); }

private:
    template <typename Work>
    void RunStart(Work& work) {
        starting_.store(true);
        try {
            work();
        } catch (...) {
            Complete([this] {
                starting_.store(false);
                startClaimed_.store(false);
            });
            throw;
        }
        Complete([this] {
            started_.store(true);
            starting_.store(false);
            stopping_.store(false);
            stopClaimed_.store(false);
        });
    }

    template <typename Work>
    void RunStop(Work& work) {
        stopping_.store(true);
        try {
            work();
        } catch (...) {
            Complete([this] {
                stopping_.store(false);
                stopClaimed_.store(false);
            });
            throw;
        }
        Complete([this] {
            starting_.store(false);
            started_.store(false);
            stopping_.store(false);
            startClaimed_.store(false);
        });
    }

    // Notifies under the mutex: a waiter may destroy the guard as soon as it can return.
    template <typename Update>
    void Complete(Update update) {
        std::lock_guard<std::mutex> lock(mutex_);
        update();
        condition_.notify_all();
    }

    std::atomic<bool> stopClaimed_{true};
    std::atomic<bool> startClaimed_{false};
    std::atomic<bool> starting_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable condition_;
};

}  // namespace threading
}  // namespace tavrin
