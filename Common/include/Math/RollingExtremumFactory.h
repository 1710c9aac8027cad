/*
 * Hands out shared trackers of a smoothed maximum or minimum. The comparator passed as template
 * argument sets the direction: std::greater lets larger samples through at once, std::less smaller
 * ones. Each call makes a separate tracker, so histories are not mixed.
 */
#pragma once

#include "Common/Math/IntervalExponentialMovingExtremum.h"
#include "Common/Math/RollingExtremum.h"

#include <chrono>

#include <functional>
#include <memory>

namespace tavrin {
namespace math {

class RollingExtremumFactory {
public:
    // With factor 0.25 and a current value of 100, a sample of 60 yields 0.75 * 100 + 0.25 * 60 =
    // 90, while 200 beats its blend of 125 and is taken as it is.
    template <typename T>
    std::shared_ptr<IRollingMaximum<T>> CreateRollingMaximum(double factor) const {
        return std::make_shared<RollingExtremum<T, std::greater<double>>>(factor);
    }

    template <typename T>
    std::shared_ptr<IRollingMinimum<T>> CreateRollingMinimum(double factor) const {
        return std::make_shared<RollingExtremum<T, std::less<double>>>(factor);
    }

    // Decay: the fraction of the gap to a sample on the far side that is closed per interval.
    template <typename T>
    std::shared_ptr<IIntervalExponentialMovingMaximum<T>> CreateIntervalExponentialMovingMaximum(
        double decay, std::chrono::microseconds interval) const {
        return std::make_shared<IntervalExponentialMovingExtremum<T, std::greater<T>>>(decay, interval);
    }

    template <typename T>
    std::shared_ptr<IIntervalExponentialMovingMinimum<T>> CreateIntervalExponentialMovingMinimum(
        double decay, std::chrono::microseconds interval) const {
        return std::make_shared<IntervalExponentialMovingExtremum<T, std::less<T>>>(decay, interval);
    }
};

}  // namespace math
}  // namespace tavrin
