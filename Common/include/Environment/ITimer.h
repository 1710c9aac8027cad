#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace environment {

// A timer that fires once after its initial time-out and, with a repeat interval, again after each
// interval until stopped. Its handlers and the work dispatched onto it run serialised.
class ITimer : public threading::IDispatcher {
public:
    using TimeoutHandlerType = std::function<void(const std::shared_ptr<ITimer>&)>;
    using ErrorHandlerType = std::function<void(int, const std::string&, const std::shared_ptr<ITimer>&)>;
    using StoppedHandlerType = std::function<void(const std::shared_ptr<ITimer>&)>;

    virtual void Stop() = 0;
    virtual void Start() = 0;
    virtual void Restart() = 0;
    virtual void SetRepeatInterval(const std::chrono::microseconds& interval) = 0;
    virtual void SetInitialTimeout(const std::chrono::microseconds& timeout) = 0;
    virtual void RegisterTimeoutHandler(const TimeoutHandlerType& handler) = 0;
    virtual void RegisterErrorHandler(const ErrorHandlerType& handler) = 0;
    virtual void RegisterStoppedHandler(const StoppedHandlerType& handler) = 0;
    virtual bool IsStopped() const = 0;
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
    // The innermost timer: decorators answer with the timer they wrap.
    virtual std::shared_ptr<ITimer> Unwrap() = 0;
};

}  // namespace environment
}  // namespace tavrin
