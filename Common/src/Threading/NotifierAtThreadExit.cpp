#include "Common/Threading/NotifierAtThreadExit.h"

namespace tavrin {
namespace threading {

bool NotifierAtThreadExit::WaitForThreadToExitMicroseconds(const std::chrono::microseconds& timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeout.count() <= 0) {
        return exited_;
    }
    return condition_.wait_until(lock, std::chrono::steady_clock::now() + timeout, [this] { return exited_; });
}

void NotifierAtThreadExit::NotifyThreadHasExited() {
    // Notified under the lock: a waiter may release the notifier as soon as it returns.
    std::lock_guard<std::mutex> lock(mutex_);
    exited_ = true;
    condition_.notify_all();
}

void NotifierAtThreadExit::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    exited_ = false;
}

}  // namespace threading
}  // namespace tavrin
