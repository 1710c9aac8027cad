#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {
namespace http {
namespace test {

// A dispatcher with one thread of its own: Dispatch runs at once on that thread and queues otherwise,
// Post always queues.
class QueueDispatcher : public threading::IDispatcher {
public:
    QueueDispatcher();
    ~QueueDispatcher() override;

    void Print(std::ostream* stream) const override { *stream << "QueueDispatcher[]"; }
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override { return std::this_thread::get_id() == thread_.get_id(); }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

    // Runs work on the dispatcher's thread and waits for it.
    void RunAndWait(const std::function<void()>& work);
    // Waits until the queue is empty and nothing runs.
    void WaitIdle();
    std::thread::id GetThreadId() const { return thread_.get_id(); }
    int GetMaximumNesting() const;

private:
    // Shared with the thread, which may outlive this object when its last owner lets go inside a task.
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        std::deque<std::function<void()>> queue;
        bool running = false;
        bool stopping = false;
        int nesting = 0;
        int maximumNesting = 0;
    };

    static void Loop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

// Timers that expire only when the test fires them; every timer made is kept with its time-out.
class ManualTimerFactory : public network::ITimerFactory {
public:
    class Timer;

    void Print(std::ostream* stream) const override { *stream << "ManualTimerFactory[]"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds& repeatTimeout,
                                                     const char* description) override;
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override;

    std::vector<std::shared_ptr<Timer>> GetTimers() const;
    // Refuse new timers, as a stopping server does.
    void SetRefuseTimers(bool refuse) { refuseTimers_ = refuse; }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Timer>> timers_;
    bool refuseTimers_ = false;
};

class ManualTimerFactory::Timer : public environment::ITimer, public std::enable_shared_from_this<Timer> {
public:
    explicit Timer(std::chrono::microseconds timeout) : timeout_(timeout) {}

    // Calls the handler when the timer is started; returns whether it did.
    bool Fire();
    std::chrono::microseconds GetTimeout() const { return timeout_; }
    bool IsStarted() const;

    void Print(std::ostream* stream) const override { *stream << "ManualTimer[]"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Stop() override;
    void Start() override;
    void Restart() override { Start(); }
    void SetRepeatInterval(const std::chrono::microseconds&) override {}
    void SetInitialTimeout(const std::chrono::microseconds& timeout) override { timeout_ = timeout; }
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override;
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    bool IsStopped() const override { return !IsStarted(); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return shared_from_this(); }

private:
    mutable std::mutex mutex_;
    std::chrono::microseconds timeout_;
    TimeoutHandlerType handler_;
    bool started_ = false;
};

}  // namespace test
}  // namespace http
}  // namespace tavrin
