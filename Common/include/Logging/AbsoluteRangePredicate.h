#pragma once

#include <limits>

#include "Common/System/Checks.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Whether a value left the range of +/- delta around a centre (the last logged value).
template <typename T>
class AbsoluteRangePredicate {
public:
    explicit AbsoluteRangePredicate(T delta) : upperDelta_(delta), lowerDelta_(delta) {
        TAVRIN_DEBUG_ASSERT(!(delta < T{}), "delta[" << delta << "] must be non-negative.");
    }

    // The range the value tracker keeps around its last logged value: the upper bound saturates at
    // the largest value, the lower bound stays at or above the smallest positive normal value (0 for
    // integers). A value equal to a bound is inside the range.
    bool HasRangeAround(T centre) const { return centre_ && *centre_ == centre; }

    void RecomputeRangeAround(T centre) {
        upperBound_ = upperDelta_ > std::numeric_limits<T>::max() - centre && centre > 0 ? std::numeric_limits<T>::max()
                                                                                         : centre + upperDelta_;
        lowerBound_ =
            centre < lowerDelta_ + std::numeric_limits<T>::min() ? std::numeric_limits<T>::min() : centre - lowerDelta_;
        centre_ = centre;
    }

    bool IsBelowRange(T value) const { return value < lowerBound_; }
    bool IsAboveRange(T value) const { return value > upperBound_; }

    // Whether the value lies within +/- delta of the reference, both bounds included; the bounds
    // saturate at the type's greatest and lowest values and are recomputed only for a new reference.
    bool IsWithinRange(T reference, T value) {
        if (!reference_ || !(*reference_ == reference)) {
            constexpr T greatest = std::numeric_limits<T>::max();
            constexpr T lowest = std::numeric_limits<T>::lowest();
            if (upperDelta_ >= T{}) {
                withinUpperBound_ = reference > greatest - upperDelta_ ? greatest : reference + upperDelta_;
            } else {
                withinUpperBound_ = reference < lowest - upperDelta_ ? lowest : reference + upperDelta_;
            }
            if (lowerDelta_ >= T{}) {
                withinLowerBound_ = reference < lowest + lowerDelta_ ? lowest : reference - lowerDelta_;
            } else {
                withinLowerBound_ = reference > greatest + lowerDelta_ ? greatest : reference - lowerDelta_;
            }
            reference_ = reference;
        }
        return withinLowerBound_ <= value && value <= withinUpperBound_;
    }

private:
    T upperDelta_;
    T lowerDelta_;
    T upperBound_ = std::numeric_limits<T>::max();
    T lowerBound_ = 0;
    boost::optional<T> centre_;
    T withinUpperBound_ = std::numeric_limits<T>::max();
    T withinLowerBound_ = std::numeric_limits<T>::lowest();
    boost::optional<T> reference_;
};

}  // namespace logging
}  // namespace tavrin
