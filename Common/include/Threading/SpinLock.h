#pragma once

#include <atomic>
#include <thread>

namespace tavrin {
namespace threading {

// A lock for a few instructions' worth of work, such as copying or swapping a pointer: a waiter spins, and
// yields its processor once the wait grows long. Meets the standard's Lockable, for std::lock_guard.
class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() noexcept {
        for (unsigned attempt = 0; flag_.test_and_set(std::memory_order_acquire); ++attempt) {
            if (attempt >= kSpinsBeforeYielding) {
                std::this_thread::yield();
            }
        }
    }

    bool try_lock() noexcept { return !flag_.test_and_set(std::memory_order_acquire); }

    void unlock() noexcept { flag_.clear(std::memory_order_release); }

private:
    static constexpr unsigned kSpinsBeforeYielding = 64;

    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

}  // namespace threading
}  // namespace tavrin
