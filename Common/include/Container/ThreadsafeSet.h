#pragma once

#include <functional>
#include <mutex>
#include <unordered_set>

namespace tavrin {
namespace container {

// A hash set behind one recursive mutex, held for the whole of each operation.
template <typename T, typename Hash = std::hash<T>, typename Eq = std::equal_to<T>>
class ThreadsafeSet {
public:
    // False, adding nothing, when an equal value is present.
    bool Insert(const T& value) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return set_.insert(value).second;
    }

    // Removes the equal value if present; the pointer argument is not written.
    bool Remove(const T& value, T* /*removed*/ = nullptr) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return set_.erase(value) != 0;
    }

    void Clear() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        set_.clear();
    }

    // Calls visitor(const T&) on every element while holding the mutex; the successor is taken
    // before each call, so the visitor may remove the current element on the same thread.
    template <typename Visitor>
    void Visit(Visitor&& visitor) const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (auto element = set_.begin(); element != set_.end();) {
            const auto current = element++;
            visitor(*current);
        }
    }

    size_t Size() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return set_.size();
    }

private:
    mutable std::recursive_mutex mutex_;
    std::unordered_set<T, Hash, Eq> set_;
};

}  // namespace container
}  // namespace tavrin
