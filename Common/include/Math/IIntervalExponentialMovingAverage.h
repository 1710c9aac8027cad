#pragma once

#include <chrono>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace math {

// A moving average whose samples weigh by the time since the previous one.
template <typename T>
class IIntervalExponentialMovingAverage {
public:
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    virtual ~IIntervalExponentialMovingAverage() = default;

    virtual void Reset() = 0;
    // Adds a sample taken at time; returns the new mean.
    virtual T Add(const T& value, const TimePoint& time) = 0;
    virtual boost::optional<T> GetAverage() const = 0;
    virtual boost::optional<T> GetStandardDeviation() const = 0;
    // Samples added after the first one since construction or Reset.
    virtual uint64_t GetSampleCount() const = 0;
    virtual TimePoint GetPreviousTimeStamp() const = 0;
};

}  // namespace math
}  // namespace tavrin
