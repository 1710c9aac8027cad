#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/IPromise.h"

#include <memory>

namespace tavrin {
namespace threading {
class FutureFactory;
}

namespace environment {

// Wraps a timer so that its owner learns when the timer is gone: releasing the decorator stops the
// wrapped timer, and the destruction future resolves once the timer's dispatcher has run that stop.
// Handlers registered here see the decorator, never the wrapped timer.
class NotifyOnDestructionTimerDecorator : public ITimer,
                                          public std::enable_shared_from_this<NotifyOnDestructionTimerDecorator> {
public:
    static constexpr const char* kPromiseName = "NotifyOnDestructionTimerDecorator";

    NotifyOnDestructionTimerDecorator(const std::shared_ptr<ITimer>& timer,
                                      const std::shared_ptr<const threading::FutureFactory>& futureFactory);
    ~NotifyOnDestructionTimerDecorator() override;

    std::shared_ptr<threading::IFuture<void>> GetDestructionFuture() const { return destructionFuture_; }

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

private:
    std::shared_ptr<ITimer> timer_;
    std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    std::shared_ptr<threading::IFuture<void>> destructionFuture_;
};

}  // namespace environment
}  // namespace tavrin
