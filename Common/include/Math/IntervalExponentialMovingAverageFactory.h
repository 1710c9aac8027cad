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
};

}  // namespace math
}  // namespace tavrin
