#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin {
namespace container {

// An ordered set that keeps at most `limit` elements: after an insertion beyond the limit the
// smallest elements leave, so a new smallest element can leave at once. Held in one sorted vector
// reserved up front, so a set of a few hundred elements inserts without allocating. The elements that
// leave are let go at once but their slots are given back only once `limit` of them have gathered at
// the front, so a set filled in order moves about one element per insertion, not all of them.
template <typename T, typename Compare = std::less<T>>
class LimitedSizeSet {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    explicit LimitedSizeSet(uint64_t limit, Compare compare = Compare()) : limit_(limit), compare_(compare) {
        if (limit < kLargestReservation) {
            elements_.reserve(2 * static_cast<size_t>(limit) + 1);
        }
    }

    // Nothing is inserted when an equivalent element is there.
    void Insert(const T& value) {
        const auto position = std::lower_bound(begin(), elements_.cend(), value, compare_);
        if (position != elements_.cend() && !compare_(value, *position)) {
            return;
        }
        elements_.insert(position, value);
        while (size() > limit_) {
            elements_[first_++] = T();
        }
        if (first_ >= limit_) {
            elements_.erase(elements_.begin(), elements_.begin() + static_cast<std::ptrdiff_t>(first_));
            first_ = 0;
        }
    }

    const_iterator begin() const { return elements_.cbegin() + static_cast<std::ptrdiff_t>(first_); }
    const_iterator end() const { return elements_.cend(); }
    size_t size() const { return elements_.size() - first_; }
    bool empty() const { return size() == 0; }
    uint64_t GetLimit() const { return limit_; }

private:
    static constexpr uint64_t kLargestReservation = 4096;

    const uint64_t limit_;
    Compare compare_;
    // Slots before `first_` hold elements that left.
    std::vector<T> elements_;
    size_t first_ = 0;
};

}  // namespace container
}  // namespace tavrin
