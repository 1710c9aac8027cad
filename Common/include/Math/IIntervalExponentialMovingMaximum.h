#pragma once

#include <boost/optional.hpp>

#include <chrono>

namespace tavrin {
namespace math {

// A minimum that follows higher samples at once and relaxes toward lower ones at a rate per interval.
template <typename T>
class IIntervalExponentialMovingMaximum {
public:
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    virtual ~IIntervalExponentialMovingMaximum() = default;

    virtual void Reset() = 0;
    // Folds the sample in; returns the new tracked value.
    virtual T Add(T value, const TimePoint& time) = 0;
    virtual boost::optional<T> GetMaximum() const = 0;
};

}  // namespace math
}  // namespace tavrin
