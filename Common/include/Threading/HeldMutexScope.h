#pragma once

#include <mutex>

namespace tavrin {
namespace threading {

// Marks, for the calling thread, a mutex it holds while it calls out (a queue asking its size
// manager), so that a call back into the mutex's owner on that thread does not lock it again.
class HeldMutexScope {
public:
    explicit HeldMutexScope(const std::mutex* mutex) : previous_(current_) { current_ = mutex; }
    ~HeldMutexScope() { current_ = previous_; }
    HeldMutexScope(const HeldMutexScope&) = delete;
    HeldMutexScope& operator=(const HeldMutexScope&) = delete;

    static bool IsHeldByThisThread(const std::mutex* mutex) { return current_ == mutex; }

private:
    static inline thread_local const std::mutex* current_ = nullptr;
    const std::mutex* const previous_;
};

}  // namespace threading
}  // namespace tavrin
