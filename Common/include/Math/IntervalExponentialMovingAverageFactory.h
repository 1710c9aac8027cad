#pragma once

#include "Common/Math/IntervalExponentialMovingAverage.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace math {

// Makes interval moving averages; holds no state.
class IntervalExponentialMovingAverageFactory final {
public:
    std::shared_ptr<IIntervalExponentialMovingAverage<long long>> CreateIntervalExponentialMovingAverage(
        double initialOutlierThreshold, double outlierThresholdGrowth, double outlierDampingExponent,
        uint64_t minimumSampleCountForOutliers, double alpha, std::chrono::microseconds interval) const {
        return std::make_shared<IntervalExponentialMovingAverage<long long>>(
            initialOutlierThreshold, outlierThresholdGrowth, outlierDampingExponent, minimumSampleCountForOutliers,
            alpha, interval);
    }

    // With the usual outlier handling: 3 standard deviations, widened by 1.2 per outlier, excess compressed
    // with the exponent 0.25, from the sixth sample after the first on.
    template <typename T>
    std::shared_ptr<IIntervalExponentialMovingAverage<T>> CreateIntervalExponentialMovingAverage(
        double weightPerInterval, std::chrono::microseconds interval) const {
        return std::make_shared<IntervalExponentialMovingAverage<T>>(3.0, 1.2, 0.25, 5, weightPerInterval, interval);
    }
};

}  // namespace math
}  // namespace tavrin
