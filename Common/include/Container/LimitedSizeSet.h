#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin {
namespace container {

// An ordered set that keeps at most `limit` elements: after an insertion beyond the limit the
// smallest elements leave, so a new smallest element can leave at once. Held in one sorted vector
// reserved up front, so a set of a few hundred elements inserts without allocating.
template <typename T, typename Compare = std::less<T>>
class LimitedSizeSet {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    explicit LimitedSizeSet(uint64_t limit, Compare compare = Compare()) : limit_(limit), compare_(compare) {
        if (limit < kLargestReservation) {
            elements_.reserve(static_cast<size_t>(limit) + 1);
        }
    }

    // Nothing is inserted when an equivalent element is there.
    void Insert(const T& value) {
        const auto position = std::lower_bound(elements_.begin(), elements_.end(), value, compare_);
        if (position != elements_.end() && !compare_(value, *position)) {
            return;
        }
        elements_.insert(position, value);
        if (elements_.size() > limit_) {
            elements_.erase(elements_.begin(),
                            elements_.begin() + static_cast<std::ptrdiff_t>(elements_.size() - limit_));
        }
    }

    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    uint64_t GetLimit() const { return limit_; }

private:
    static constexpr uint64_t kLargestReservation = 4096;

    const uint64_t limit_;
    Compare compare_;
    std::vector<T> elements_;
};

}  // namespace container
}  // namespace tavrin
