#pragma once

#include <boost/optional.hpp>

#include <chrono>

namespace tavrin {
namespace math {

// The median of the samples of a time window.
template <typename T>
class IMedian {
public:
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    virtual ~IMedian() = default;

    virtual void Reset() = 0;
    virtual void Add(T value, const TimePoint& time) = 0;
    virtual boost::optional<T> Get() const = 0;
};

}  // namespace math
}  // namespace tavrin
