#pragma once

#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace detail {

// A value as a number, and a rounded number back as a value (saturating at the type's limits).
template <typename T>
struct RangeValue {
    static double ToDouble(T value) { return static_cast<double>(value); }
    static T FromDouble(double value) {
        const double rounded = std::round(value);
        if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        if (rounded <= static_cast<double>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        return static_cast<T>(rounded);
    }
};

template <typename Rep, typename Period>
struct RangeValue<std::chrono::duration<Rep, Period>> {
    using Duration = std::chrono::duration<Rep, Period>;
    static double ToDouble(Duration value) { return RangeValue<Rep>::ToDouble(value.count()); }
    static Duration FromDouble(double value) { return Duration(RangeValue<Rep>::FromDouble(value)); }
};

}  // namespace detail

// Whether a value left the range of +/- a fraction around a centre (the last logged value): the
// bounds are the rounded (1 - p) and (1 + p) times the centre, saturating, swapped for a negative
// centre. A value equal to a bound is inside the range.
template <typename T>
class PercentageBasedRangePredicate {
public:
    explicit PercentageBasedRangePredicate(double fraction) : fraction_(fraction) {}

    bool HasRangeAround(T centre) const { return centre_ && *centre_ == centre; }

    void RecomputeRangeAround(T centre) {
        const double value = detail::RangeValue<T>::ToDouble(centre);
        const T first = detail::RangeValue<T>::FromDouble((1.0 - fraction_) * value);
        const T second = detail::RangeValue<T>::FromDouble((1.0 + fraction_) * value);
        lowerBound_ = second < first ? second : first;
        upperBound_ = second < first ? first : second;
        centre_ = centre;
    }

    bool IsBelowRange(T value) const { return value < lowerBound_; }
    bool IsAboveRange(T value) const { return upperBound_ < value; }

private:
    const double fraction_;
    T lowerBound_{};
    T upperBound_{};
    boost::optional<T> centre_;
};

// Every value above zero is out of range; zero and below are inside.
template <typename T>
class AboveZeroRangePredicate {
public:
    bool HasRangeAround(T /*centre*/) const { return true; }
    void RecomputeRangeAround(T /*centre*/) {}
    bool IsBelowRange(T /*value*/) const { return false; }
    bool IsAboveRange(T value) const { return T{} < value; }
};

// Whether a value moved by more than delta from the centre (a value exactly delta away is inside).
class AbsoluteChangeRangePredicate {
public:
    explicit AbsoluteChangeRangePredicate(double delta) : delta_(delta) {}

    bool HasRangeAround(double centre) const { return centre_ && *centre_ == centre; }
    void RecomputeRangeAround(double centre) { centre_ = centre; }
    bool IsBelowRange(double value) const { return value < *centre_ - delta_; }
    bool IsAboveRange(double value) const { return value > *centre_ + delta_; }

private:
    const double delta_;
    boost::optional<double> centre_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
