#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavrin {
namespace threading {

// A counting semaphore whose count may start below zero: with 1 - n, a waiter passes once n
// threads have signalled.
class Semaphore {
public:
    explicit Semaphore(int32_t initialCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    void Wait();
    // True when a permit was taken before the time-out ran out; the count is unchanged otherwise.
    bool WaitForMicroseconds(const std::chrono::microseconds& timeout);

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int32_t count_;
};

}  // namespace threading
}  // namespace tavrin
