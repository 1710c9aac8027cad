/*
 * Expresses in the type that a dispatcher is thread-safe: the constructor checks it once, and code
 * taking this type need not ask again. Calls are forwarded unchanged to the inner dispatcher.
 */
#include "Common/Threading/ThreadsafeDispatcher.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace threading {

ThreadsafeDispatcher::ThreadsafeDispatcher(const std::shared_ptr<IDispatcher>& dispatcher)
    : innerDispatcher_(dispatcher) {
    // Must come before the next check, which dereferences the pointer.
    TAVRIN_CHECK(innerDispatcher_, "Dispatcher [null] is not thread safe");
    TAVRIN_CHECK(innerDispatcher_->IsThreadSafe(), "Dispatcher [" << *innerDispatcher_ << "] is not thread safe");
}

void ThreadsafeDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    innerDispatcher_->Dispatch(std::move(work), description);
}

void ThreadsafeDispatcher::Post(std::function<void()>&& work, const char* description) {
    innerDispatcher_->Post(std::move(work), description);
}

bool ThreadsafeDispatcher::RunningInThisThread() const {
    return innerDispatcher_->RunningInThisThread();
}

// Both ids are the inner dispatcher's own, so comparing ids treats the wrapper and what it wraps
// as the same dispatcher.
const void* ThreadsafeDispatcher::GetDispatcherId() const {
    return innerDispatcher_->GetDispatcherId();
}

const void* ThreadsafeDispatcher::GetUnderlyingDispatcherId() const {
    return innerDispatcher_->GetUnderlyingDispatcherId();
}

void ThreadsafeDispatcher::Print(std::ostream* stream) const {
    *stream << "ThreadsafeDispatcher[innerDispatcher=" << *innerDispatcher_ << "]";
}

}  // namespace threading
}  // namespace tavrin
