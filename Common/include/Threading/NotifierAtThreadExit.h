#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavrin {
namespace threading {

// Lets one thread wait, with a time limit, until another thread has left its function.
class NotifierAtThreadExit {
public:
    // True when the thread has exited, at once or within the time-out.
    bool WaitForThreadToExitMicroseconds(const std::chrono::microseconds& timeout);
    // The last thing the running thread does.
    void NotifyThreadHasExited();
    // Arms the notifier again for the next thread run by the same owner.
    void Reset();

private:
    std::condition_variable condition_;
    bool exited_ = false;
    std::mutex mutex_;
};

}  // namespace threading
}  // namespace tavrin
