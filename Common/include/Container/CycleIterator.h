#pragma once

#include "Common/System/Checks.h"

#include <iterator>

namespace tavrin {
namespace container {

// A walk once round a container from a start position: advancing past the last element goes on at
// the first, and arriving back at the start ends the walk (the current position becomes end).
template <typename Iterator>
class CycleIterator {
public:
    CycleIterator(Iterator begin, Iterator end, Iterator start)
        : begin_(begin), end_(end), start_(start), current_(start) {}

    bool HasCurrent() const { return current_ != end_; }
    Iterator GetCurrent() const { return current_; }

    void Advance() {
        if (current_ == end_) {
            return;
        }
        ++current_;
        if (current_ == end_) {
            current_ = begin_;
        }
        if (current_ == start_) {
            current_ = end_;
        }
    }

    // Erases the current element and makes the one after it current (the first after the last; end
    // in an emptied container); an erased start moves to that element, which the walk then visits.
    // A container changed behind the walk's back is reported and left alone, and the walk ends.
    template <typename Container>
    void Delete(Container& container) {
        if (container.begin() != begin_ || container.end() != end_) {
            TAVRIN_DEBUG_ASSERT(false,
                                "End/Beginning iterator needs to be equal to end/beginning iterator from container");
            current_ = end_;
            return;
        }
        if (current_ == end_) {
            return;
        }
        const bool wasStart = current_ == start_;
        Iterator next = container.erase(current_);
        begin_ = container.begin();
        end_ = container.end();
        if (next == end_) {
            next = begin_;
        }
        current_ = next;
        if (wasStart) {
            start_ = next;
        }
    }

private:
    Iterator begin_;
    Iterator end_;
    Iterator start_;
    Iterator current_;
};

}  // namespace container
}  // namespace tavrin
