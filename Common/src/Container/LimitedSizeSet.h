#pragma once

#include <cstdint>
#include <functional>
#include <set>

namespace tavrin {
namespace container {

// An ordered set of at most maxSize elements; when it grows past that, the smallest elements (first in the
// comparator's order) are dropped. Not synchronised.
template <typename T, typename Comparator = std::less<T>>
class LimitedSizeSet {
public:
    using const_iterator = typename std::set<T, Comparator>::const_iterator;

    explicit LimitedSizeSet(uint64_t maxSize) : maxSize_(maxSize) {}

    // A value smaller than every element of a full set is inserted and at once dropped again.
    void Insert(const T& value) {
        elements_.insert(value);
        while (elements_.size() > maxSize_) {
            elements_.erase(elements_.begin());
        }
    }

    bool Contains(const T& value) const { return elements_.find(value) != elements_.end(); }
    uint64_t Size() const { return elements_.size(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }

private:
    std::set<T, Comparator> elements_;
    const uint64_t maxSize_;
};

}  // namespace container
}  // namespace tavrin
