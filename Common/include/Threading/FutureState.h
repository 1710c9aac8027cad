#pragma once

#include "Common/Threading/FutureStatus.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/optional.hpp>

namespace tavrin {
namespace threading {

// The shared state of a promise and its futures: a value or a failure, stored once, and the
// condition on which readers wait for it.
template <typename T>
class FutureStateBase {
public:
    void Wait() const {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return ready_; });
    }

    FutureStatus WaitFor(const std::chrono::microseconds& timeout) const {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool ready =
            condition_.wait_until(lock, std::chrono::steady_clock::now() + timeout, [this] { return ready_; });
        return ready ? FutureStatus::Ready : FutureStatus::Timeout;
    }

    bool SetFailure(std::exception_ptr failure) {
        return Settle([&] { failure_ = std::move(failure); });
    }

protected:
    // Stores under the lock and wakes every waiter; false when the state was settled already.
    template <typename Store>
    bool Settle(Store store) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ready_) {
                return false;
            }
            store();
            ready_ = true;
        }
        condition_.notify_all();
        return true;
    }

    // Waits and rethrows a failure; returns with the lock held.
    std::unique_lock<std::mutex> WaitAndCheck() const {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return ready_; });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return lock;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    bool ready_ = false;
    std::exception_ptr failure_;
};

template <typename T>
class FutureState : public FutureStateBase<T> {
public:
    bool SetValue(T&& value) {
        return this->Settle([&] { value_ = std::move(value); });
    }

    // For the single reader of a unique future.
    T Take() {
        auto lock = this->WaitAndCheck();
        return std::move(*value_);
    }

    // The value stays put once stored, so the reference outlives the lock.
    const T& Get() const {
        auto lock = this->WaitAndCheck();
        return *value_;
    }

private:
    boost::optional<T> value_;
};

template <>
class FutureState<void> : public FutureStateBase<void> {
public:
    bool SetValue() {
        return Settle([] {});
    }

    void Take() { WaitAndCheck(); }
    void Get() const { WaitAndCheck(); }
};

}  // namespace threading
}  // namespace tavrin
