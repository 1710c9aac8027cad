#pragma once

#include <limits>

#include "System/Checks.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Whether a value left the range of +/- delta around a reference (the last logged value).
template <typename T>
class AbsoluteRangePredicate {
public:
    explicit AbsoluteRangePredicate(T delta) : upperDelta_(delta), lowerDelta_(delta) {
        TAVRIN_DEBUG_ASSERT(!(delta < T{}), "delta[" << delta << "] must be non-negative.");
    }

    // The range the value tracker keeps around its last logged value: the upper bound saturates at
    // the largest value, the lower bound stays at or above the smallest positive normal value.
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

    // True when value is outside [reference - delta, reference + delta], the bounds saturating at
    // the limits of T; a value equal to a bound is inside.
    bool IsOutOfRange(T value, T reference) {
        if (!reference_ || *reference_ != reference) {
            upperBound_ = reference > std::numeric_limits<T>::max() - upperDelta_ ? std::numeric_limits<T>::max()
                                                                                  : reference + upperDelta_;
            lowerBound_ = reference < std::numeric_limits<T>::lowest() + lowerDelta_ ? std::numeric_limits<T>::lowest()
                                                                                     : reference - lowerDelta_;
            reference_ = reference;
        }
        return value < lowerBound_ || value > upperBound_;
    }

private:
    T upperDelta_;
    T lowerDelta_;
    T upperBound_ = std::numeric_limits<T>::max();
    T lowerBound_ = 0;
    boost::optional<T> reference_;
    boost::optional<T> centre_;
};

}  // namespace logging
}  // namespace tavrin
