#include "Common/Threading/DispatcherWithDelay.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace threading {

DispatcherWithDelay::DispatcherWithDelay(std::shared_ptr<IDispatcher> innerDispatcher,
                                         std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                         std::shared_ptr<network::ITimerFactory> timerFactory)
    : innerDispatcher_(std::move(innerDispatcher)),
      disposableFactory_(std::move(disposableFactory)),
      timerFactory_(std::move(timerFactory)),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

void DispatcherWithDelay::Dispatch(std::function<void()>&& work, const char* description) {
    innerDispatcher_->Dispatch(std::move(work), description);
}

void DispatcherWithDelay::Post(std::function<void()>&& work, const char* description) {
    innerDispatcher_->Post(std::move(work), description);
}

bool DispatcherWithDelay::RunningInThisThread() const {
    return innerDispatcher_->RunningInThisThread();
}

bool DispatcherWithDelay::IsThreadSafe() const {
    return innerDispatcher_->IsThreadSafe();
}

const void* DispatcherWithDelay::GetDispatcherId() const {
    return innerDispatcher_->GetDispatcherId();
}

const void* DispatcherWithDelay::GetUnderlyingDispatcherId() const {
    return innerDispatcher_->GetUnderlyingDispatcherId();
}

std::unique_ptr<disposable::IDisposable> DispatcherWithDelay::DispatchInCancelable(
    const std::chrono::milliseconds& delay, std::function<void()>&& work, const char* description) {
    const std::shared_ptr<environment::ITimer> timer =
        timerFactory_->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(delay), description);
    // The handler holds the inner dispatcher weakly and not this object: a pending delay outlives
    // the decorator but not the dispatcher that is to run the work.
    std::weak_ptr<IDispatcher> weakInner = innerDispatcher_;
    timer->RegisterTimeoutHandler([work = std::move(work), description, weakInner,
                                   logger = logger_](const std::shared_ptr<environment::ITimer>&) mutable {
        const std::shared_ptr<IDispatcher> inner = weakInner.lock();
        if (!inner || !work) {
            return;
        }
        // A refusal of the inner dispatcher (a full queue) must not escape into the timer's thread.
        try {
            inner->Dispatch(std::move(work), description);
        } catch (const std::exception& e) {
            TAVRIN_LOG(logger, Error) << "Unable to dispatch delayed work [" << description << "] on [" << *inner
                                      << "]: [" << e.what() << "]";
        }
    });
    timer->Start();
    return disposableFactory_->CreateAllDisposable([timer] { timer->Stop(); });
}

void DispatcherWithDelay::DispatchIn(const std::chrono::milliseconds& /*delay*/, std::function<void()>&& /*work*/,
                                     const char* /*description*/) {
    TAVRIN_FAIL("not supported");
}

void DispatcherWithDelay::Print(std::ostream* stream) const {
    *stream << "DispatcherWithDelay[InnerDispatcher=" << *innerDispatcher_ << "]";
}

}  // namespace threading
}  // namespace tavrin
