#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"

#include <cmath>
#include <cstdint>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Refuses changes faster than the largest increase or decrease rate (microseconds per second) since
// the last change; the first change, starts and overrides pass.
class PlayoutDelayOffsetStrategyForTimeThrottling final : public IPlayoutDelayOffsetStrategy {
public:
    PlayoutDelayOffsetStrategyForTimeThrottling(int64_t largestIncreaseRate, int64_t largestDecreaseRate)
        : largestIncreaseRate_(largestIncreaseRate), largestDecreaseRate_(largestDecreaseRate) {}

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& now,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        const int64_t delta = (*newOffset - currentOffset).count();
        if (delta == 0) {
            return true;
        }
        const int64_t time = now.time_since_epoch().count();
        if (!initialised_) {
            initialised_ = true;
            lastChangeTime_ = time;
            return true;
        }
        if (*source == PlayoutDelayOffsetSource::PreStart || *source == PlayoutDelayOffsetSource::Override) {
            return true;
        }
        const double elapsed = static_cast<double>(time - lastChangeTime_) / 1000000.0;
        const double rate = std::round(static_cast<double>(delta) / elapsed);  // ms per second
        // A rate whose microseconds per second do not fit 64 bits (no time elapsed) exceeds its limit.
        const double limit = 9223372036854775807.0 / 1000.0;
        if (!(std::fabs(rate) < limit)) {
            return false;
        }
        const int64_t rounded = static_cast<int64_t>(rate);
        if (rounded >= 1 ? rounded * 1000 > largestIncreaseRate_ : -rounded * 1000 > largestDecreaseRate_) {
            return false;
        }
        lastChangeTime_ = time;
        return true;
    }

private:
    const int64_t largestIncreaseRate_;
    const int64_t largestDecreaseRate_;
    bool initialised_ = false;
    int64_t lastChangeTime_ = 0;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
