/*
 * Adapts the process-wide main queue to the dispatcher interface. Work that Dispatch runs inline
 * overtakes whatever is queued, and its exceptions reach the caller; posted work waits for the
 * owning thread to drain the queue, even when that thread posted it.
 */
#include "Threading/Apple/MainQueueDispatcher.h"

#include "Common/Threading/Apple/MainQueue.h"

#include <utility>

namespace tavrin {
namespace threading {
namespace apple {

void MainQueueDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    if (MainQueue::Instance().IsMainThread()) {
        work();
        return;
    }
    Post(std::move(work), description);
}

void MainQueueDispatcher::Post(std::function<void()>&& work, const char* /*description*/) {
    MainQueue::Instance().Submit(std::move(work));
}

bool MainQueueDispatcher::RunningInThisThread() const {
    return MainQueue::Instance().IsMainThread();
}

void MainQueueDispatcher::Print(std::ostream* stream) const {
    *stream << "MainQueueDispatcher[]";
}

}  // namespace apple
}  // namespace threading
}  // namespace tavrin
