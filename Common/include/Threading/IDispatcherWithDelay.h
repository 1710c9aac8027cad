#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace threading {

// Virtual base: a thread-safe wrapper is both an IDispatcher wrapper and a dispatcher with delay.
class IDispatcherWithDelay : public virtual IDispatcher {
public:
    // Runs the work once the delay has passed; disposing the handle first keeps it from running.
    virtual std::unique_ptr<disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds& delay,
                                                                          std::function<void()>&& work,
                                                                          const char* description) = 0;
    virtual void DispatchIn(const std::chrono::milliseconds& delay, std::function<void()>&& work,
                            const char* description) = 0;
};

}  // namespace threading
}  // namespace tavrin
