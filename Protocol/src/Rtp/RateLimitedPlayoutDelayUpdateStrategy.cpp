#include "Rtp/RateLimitedPlayoutDelayUpdateStrategy.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

int64_t RoundSaturated(double value) {
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

RateLimitedPlayoutDelayUpdateStrategy::RateLimitedPlayoutDelayUpdateStrategy(
    const std::chrono::milliseconds& initialValue, const std::chrono::milliseconds& maximumChangePerOneSecond,
    const std::chrono::milliseconds& maximumChangePerUpdate)
    : maximumChangePerOneSecond_(maximumChangePerOneSecond),
      maximumChangePerUpdate_(maximumChangePerUpdate),
      currentValue_(initialValue) {
    TAVRIN_CHECK(maximumChangePerOneSecond.count() > 0,
                 "maximumChangePerOneSecond [" << maximumChangePerOneSecond.count() << "ms] must be bigger than zero");
    TAVRIN_CHECK(maximumChangePerUpdate.count() > 0,
                 "maximumChangePerUpdate [" << maximumChangePerUpdate.count() << "ms] must be bigger than zero");
}

std::chrono::milliseconds RateLimitedPlayoutDelayUpdateStrategy::ComputeUpdatedValue(
    const environment::ITimeProvider::SteadyClockTimePoint& now) {
    if (!targetValue_) {
        return currentValue_;
    }
    const int64_t diff = math::SaturatingSubtract(targetValue_->count(), currentValue_.count());
    if (diff == 0) {
        return currentValue_;
    }
    if (!lastUpdateTime_) {
        lastUpdateTime_ = now;
        return currentValue_;
    }
    const int64_t elapsed = std::max<int64_t>(
        0, math::SaturatingSubtract(now.time_since_epoch().count(), lastUpdateTime_->time_since_epoch().count()));
    const double seconds = static_cast<double>(elapsed) / 1000000.0;
    int64_t step = 0;
    if (diff > 0) {
        step = std::min({RoundSaturated(seconds * static_cast<double>(maximumChangePerOneSecond_.count())), diff,
                         maximumChangePerUpdate_.count()});
    } else {
        step = std::max({RoundSaturated(-seconds * static_cast<double>(maximumChangePerOneSecond_.count())), diff,
                         -maximumChangePerUpdate_.count()});
    }
    currentValue_ = std::chrono::milliseconds(currentValue_.count() + step);
    lastUpdateTime_ = now;
    return currentValue_;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
