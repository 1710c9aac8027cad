#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Threading/SafeStartStop.h"
#include "Environment/BoostBasicWaitableTimer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class DisposableList;
}  // namespace disposable
namespace threading {
class Strand;
class ThreadFactory;
}  // namespace threading

namespace environment {

class IoService;

// Waits on a steady-clock timer of a loop and runs its handlers, and the work dispatched onto it, on
// a strand of its own. Fires once after the initial time-out and, with a repeat interval, again after
// each interval (measured from the end of the handler) until stopped.
class Timer : public ITimer, public std::enable_shared_from_this<Timer> {
public:
    Timer(const char* description, const std::shared_ptr<IoService>& ioService,
          const std::shared_ptr<threading::Strand>& strand,
          const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
          const std::chrono::microseconds& initialTimeout,
          const boost::optional<std::chrono::microseconds>& repeatInterval);
    ~Timer() override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    void Stop() override;
    void Start() override;
    void Restart() override;
    void SetRepeatInterval(const std::chrono::microseconds& interval) override;
    void SetInitialTimeout(const std::chrono::microseconds& timeout) override;
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override;
    void RegisterErrorHandler(const ErrorHandlerType& handler) override;
    void RegisterStoppedHandler(const StoppedHandlerType& handler) override;
    bool IsStopped() const override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::shared_ptr<ITimer> Unwrap() override;

    // Arms the timer to expire after the duration; on the strand only.
    void SetAndWaitForTimeoutAsync(const std::chrono::microseconds& duration);

private:
    class SpinLock;

    // Queues a step on the strand that runs only while the timer exists.
    void DispatchStep(void (Timer::*step)(), const char* description);
    void StopStep();
    void ArmStep();
    void RestartStep();
    void OnWaitCompleted(const boost::system::error_code& error, uint64_t generation);
    // After a one-shot expiry or an error: stopped, without calling the stopped handler.
    void StopTransition();
    bool IsRunning() const;
    boost::optional<std::chrono::microseconds> ReadRepeatInterval() const;

    const std::shared_ptr<IoService> ioService_;
    const std::shared_ptr<threading::Strand> strand_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    const std::unique_ptr<disposable::DisposableList> disposables_;

    std::atomic<int64_t> initialTimeoutMicroseconds_;
    boost::optional<std::chrono::microseconds> repeatInterval_;
    mutable std::atomic<bool> spinFlag_{false};
    BoostBasicWaitableTimer waitableTimer_;
    // Steady-clock expiry in microseconds, readable off the strand for Print.
    std::atomic<int64_t> expiryMicroseconds_{0};

    // Strand only: each arm supersedes the completions of the waits before it.
    uint64_t armGeneration_ = 0;
    TimeoutHandlerType timeoutHandler_;
    ErrorHandlerType errorHandler_;
    boost::optional<StoppedHandlerType> stoppedHandler_;

    threading::SafeStartStop startStop_;
};

}  // namespace environment
}  // namespace tavrin
