#include "Common/Threading/Semaphore.h"

namespace tavrin {
namespace threading {

Semaphore::Semaphore(int32_t initialCount) : count_(initialCount) {}

void Semaphore::Signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    condition_.notify_one();
}

void Semaphore::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait(lock, [this] { return count_ >= 1; });
    --count_;
}

bool Semaphore::WaitForMicroseconds(const std::chrono::microseconds& timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!condition_.wait_until(lock, deadline, [this] { return count_ >= 1; })) {
        return false;
    }
    --count_;
    return true;
}

}  // namespace threading
}  // namespace tavrin
