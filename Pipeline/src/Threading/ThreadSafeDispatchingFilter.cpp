/*
 * Wraps each sink call in a closure and gives it to the dispatcher, through Dispatch or Post as
 * fixed at construction, together with a constant text that describes the task.
 */
#include "ThreadSafeDispatchingFilter.h"

#include <utility>

namespace tavrin {
namespace pipeline {
namespace threading {

namespace {

// A string literal lives as long as the program, so the pointer stays valid however long a task
// waits in a queue.
constexpr const char* kTaskDescription =
    "virtual void tavrin::pipeline::threading::ThreadSafeDispatchingFilter::ApplyFilter(const "
    "std::shared_ptr<Payload> &, const tavrin::pipeline::MediaSinkHandler &)";

}  // namespace

ThreadSafeDispatchingFilter::ThreadSafeDispatchingFilter(std::shared_ptr<tavrin::threading::IDispatcher> dispatcher,
                                                         bool performDispatchInsteadOfPost)
    : dispatcher_(std::move(dispatcher)), PerformDispatchInsteadOfPost(performDispatchInsteadOfPost) {}

// The closure copies both arguments, because the references passed in may no longer be valid by
// the time a queued task runs.
void ThreadSafeDispatchingFilter::ApplyFilter(const std::shared_ptr<Payload>& payload,
                                              const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) {
    // An empty sink throws std::bad_function_call when the task runs, on the dispatcher's thread.
    std::function<void()> task = [payload, sink] { sink(payload); };
    if (PerformDispatchInsteadOfPost) {
        dispatcher_->Dispatch(std::move(task), kTaskDescription);
    } else {
        dispatcher_->Post(std::move(task), kTaskDescription);
    }
}

void ThreadSafeDispatchingFilter::Print(std::ostream* stream) const {
    *stream << "ThreadSafeDispatchingFilter[Dispatcher=" << *dispatcher_
            << ", PerformDispatchInsteadOfPost=" << PerformDispatchInsteadOfPost << "]";
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
