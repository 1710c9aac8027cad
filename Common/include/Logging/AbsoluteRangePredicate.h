#pragma once

#include <limits>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Whether a value left the range of +/- delta around a reference (the last logged value).
template <typename T>
class AbsoluteRangePredicate {
public:
    explicit AbsoluteRangePredicate(T delta)
        : upperDelta_(delta),
          lowerDelta_(delta) {}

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
};

}  // namespace logging
}  // namespace tavrin
