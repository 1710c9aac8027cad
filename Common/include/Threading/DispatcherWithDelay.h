#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace threading {

// Runs work on its inner dispatcher after a delay, one timer per work item. The handle returned by
// DispatchInCancelable cancels the work while it is still waiting; a pending delay outlives this
// object, but not the inner dispatcher.
class DispatcherWithDelay : public IDispatcherWithDelay {
public:
    DispatcherWithDelay(std::shared_ptr<IDispatcher> innerDispatcher,
                        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                        std::shared_ptr<network::ITimerFactory> timerFactory);

    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    std::unique_ptr<disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds& delay,
                                                                  std::function<void()>&& work,
                                                                  const char* description) override;
    // Not supported: delayed work goes through DispatchInCancelable.
    void DispatchIn(const std::chrono::milliseconds& delay, std::function<void()>&& work,
                    const char* description) override;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IDispatcher> innerDispatcher_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace threading
}  // namespace tavrin
