#pragma once

#include <atomic>
#include <mutex>

#include <boost/optional.hpp>

namespace tavrin {
namespace system {

// An optional value guarded by a lock of its own.
template <typename T, typename Mutex = std::mutex>
class AtomicOptional {
public:
    AtomicOptional() = default;
    explicit AtomicOptional(boost::optional<T> value) : value_(std::move(value)) {}

    // The copy has a fresh, unlocked mutex.
    AtomicOptional(const AtomicOptional& other) : value_(other.Load()) {}
    AtomicOptional& operator=(const AtomicOptional&) = delete;

    boost::optional<T> Load() const {
        std::lock_guard<Mutex> lock(mutex_);
        return value_;
    }

    void Store(const boost::optional<T>& value) { Exchange(value); }

    // Stores the new value and returns the old one. The mutex orders every access, so the memory
    // order is accepted for the interface's sake only.
    boost::optional<T> Exchange(const boost::optional<T>& newValue,
                                std::memory_order /*order*/ = std::memory_order_seq_cst) {
        boost::optional<T> old;
        {
            std::lock_guard<Mutex> lock(mutex_);
            old = std::move(value_);
            value_ = newValue;
        }
        return old;
    }

private:
    boost::optional<T> value_;
    mutable Mutex mutex_;
};

}  // namespace system
}  // namespace tavrin
