#pragma once

#include "Common/Threading/IDispatcherWithDelay.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <memory>

namespace tavrin {
namespace threading {

// ThreadsafeDispatcher for a dispatcher with delay: the same check, and the delayed operations
// passed on unchanged.
class ThreadsafeDispatcherWithDelay : public ThreadsafeDispatcher, public IDispatcherWithDelay {
public:
    explicit ThreadsafeDispatcherWithDelay(const std::shared_ptr<IDispatcherWithDelay>& dispatcher);

    std::unique_ptr<disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds& delay,
                                                                  std::function<void()>&& work,
                                                                  const char* description) override;
    void DispatchIn(const std::chrono::milliseconds& delay, std::function<void()>&& work,
                    const char* description) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IDispatcherWithDelay> dispatcherWithDelay_;
};

}  // namespace threading
}  // namespace tavrin
