#pragma once

#include <boost/optional.hpp>

#include <chrono>

namespace tavrin {
namespace math {

// A minimum that follows lower samples at once and relaxes toward higher ones at a rate per interval.
template <typename T>
class IIntervalExponentialMovingMinimum {
public:
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    virtual ~IIntervalExponentialMovingMinimum() = default;

    virtual void Reset() = 0;
    // Folds the sample in; returns the new tracked value.
    virtual T Add(T value, const TimePoint& time) = 0;
    virtual boost::optional<T> GetMinimum() const = 0;
};

}  // namespace math
}  // namespace tavrin
