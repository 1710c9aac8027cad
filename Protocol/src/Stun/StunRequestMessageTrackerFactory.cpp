#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"

#include "Common/Math/IntervalExponentialMovingAverage.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr double kInitialOutlierThreshold = 3.0;
constexpr double kOutlierThresholdGrowth = 1.2;
constexpr double kOutlierDampingExponent = 0.25;
constexpr uint64_t kMinimumSampleCountForOutliers = 5;
constexpr double kAlpha = 0.0625;
constexpr std::chrono::microseconds kInterval{1000000};

template <typename T>
std::shared_ptr<math::IntervalExponentialMovingAverage<T>> CreateAverage() {
    return std::make_shared<math::IntervalExponentialMovingAverage<T>>(
        kInitialOutlierThreshold, kOutlierThresholdGrowth, kOutlierDampingExponent, kMinimumSampleCountForOutliers,
        kAlpha, kInterval);
}

}  // namespace

std::shared_ptr<StunRequestMessageTracker> StunRequestMessageTrackerFactory::CreateStunRequestMessageTracker() const {
    return std::make_shared<StunRequestMessageTracker>(CreateAverage<unsigned long>(), CreateAverage<double>());
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
