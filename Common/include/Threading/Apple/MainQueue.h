#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace threading {
namespace apple {

// Linux stand-in for the platform's main queue: a process-wide serial queue that runs its work, in
// submission order, on the thread that owns it. The owner is the thread that loaded the program
// (the application's main thread) until another thread binds it; only the owner pumps it. Work that
// throws is logged at Error and the queue goes on.
class MainQueue {
public:
    static MainQueue& Instance();

    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Queues the work to run on the owner thread; never runs it inside the call.
    void Submit(std::function<void()>&& work);

    bool IsMainThread() const;
    // Makes the calling thread the owner, for an application whose main loop runs elsewhere, or a test.
    void BindToCallingThread();

    // On the owner thread: runs the work queued when the call started (work it queues runs on a
    // later call). Returns the number of items run.
    size_t RunPending();
    // On the owner thread: runs work as it arrives until the time-out has passed or Stop is called.
    size_t RunFor(const std::chrono::microseconds& timeout);
    // On the owner thread: runs work as it arrives until Stop is called.
    void Run();
    // Makes a running RunFor or Run return once its current item has returned.
    void Stop();

    size_t GetPendingCount() const;

private:
    MainQueue();

    void CheckOwner(const char* operation) const;
    bool RunOne(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> queue_;
    std::thread::id owner_;
    bool stopRequested_ = false;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace apple
}  // namespace threading
}  // namespace tavrin
