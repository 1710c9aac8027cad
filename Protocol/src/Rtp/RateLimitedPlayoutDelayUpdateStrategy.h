#pragma once

#include "Rtp/IPlayoutDelayUpdateStrategy.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Moves the value toward its target by at most `maximumChangePerOneSecond` per second of the time
// given to ComputeUpdatedValue, and by at most `maximumChangePerUpdate` in one call; it never passes
// the target. The first call that finds the value off its target only starts the clock.
class RateLimitedPlayoutDelayUpdateStrategy final : public IPlayoutDelayUpdateStrategy {
public:
    // Throws unless both limits are above zero.
    RateLimitedPlayoutDelayUpdateStrategy(const std::chrono::milliseconds& initialValue,
                                          const std::chrono::milliseconds& maximumChangePerOneSecond,
                                          const std::chrono::milliseconds& maximumChangePerUpdate);

    std::chrono::milliseconds GetCurrentValue() const override { return currentValue_; }
    void SetTargetValue(const std::chrono::milliseconds& target) override { targetValue_ = target; }
    std::chrono::milliseconds ComputeUpdatedValue(const environment::ITimeProvider::SteadyClockTimePoint& now) override;

private:
    const std::chrono::milliseconds maximumChangePerOneSecond_;
    const std::chrono::milliseconds maximumChangePerUpdate_;
    std::chrono::milliseconds currentValue_;
    boost::optional<std::chrono::milliseconds> targetValue_;
    boost::optional<environment::ITimeProvider::SteadyClockTimePoint> lastUpdateTime_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
