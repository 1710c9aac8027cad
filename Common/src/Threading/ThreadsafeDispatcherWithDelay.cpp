/*
 * Adds delayed work to the thread-safety wrapper: immediate work goes through the base class,
 * delayed work directly to the same dispatcher.
 */
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <utility>

namespace tavrin {
namespace threading {

// Both pointers refer to one object. The base constructor runs first, so its null and
// thread-safety checks cover dispatcherWithDelay_ too, and the delayed methods do not repeat them.
ThreadsafeDispatcherWithDelay::ThreadsafeDispatcherWithDelay(const std::shared_ptr<IDispatcherWithDelay>& dispatcher)
    : ThreadsafeDispatcher(dispatcher), dispatcherWithDelay_(dispatcher) {}

std::unique_ptr<disposable::IDisposable> ThreadsafeDispatcherWithDelay::DispatchInCancelable(
    const std::chrono::milliseconds& delay, std::function<void()>&& work, const char* description) {
    return dispatcherWithDelay_->DispatchInCancelable(delay, std::move(work), description);
}

void ThreadsafeDispatcherWithDelay::DispatchIn(const std::chrono::milliseconds& delay, std::function<void()>&& work,
                                               const char* description) {
    dispatcherWithDelay_->DispatchIn(delay, std::move(work), description);
}

void ThreadsafeDispatcherWithDelay::Print(std::ostream* stream) const {
    *stream << "ThreadsafeDispatcherWithDelay[innerDispatcher=" << *innerDispatcher_ << "]";
}

}  // namespace threading
}  // namespace tavrin
