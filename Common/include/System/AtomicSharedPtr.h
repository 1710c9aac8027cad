#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace system {

// A shared pointer whose loads and stores happen under a mutex of its own.
template <typename T>
class AtomicSharedPtr {
public:
    AtomicSharedPtr() = default;
    explicit AtomicSharedPtr(std::shared_ptr<T> pointer) : pointer_(std::move(pointer)) {}
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> Load() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pointer_;
    }

    // Replaces the pointer and hands back the previous one, released outside the lock by the caller.
    std::shared_ptr<T> Store(std::shared_ptr<T> pointer) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(pointer_, pointer);
        return pointer;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> pointer_;
};

}  // namespace system
}  // namespace tavrin
