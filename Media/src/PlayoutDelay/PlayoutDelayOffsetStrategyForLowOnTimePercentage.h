#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"
#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"

#include <cmath>
#include <utility>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Raises the offset by 40 ms over the current one when some track played at most 95 % on time.
class PlayoutDelayOffsetStrategyForLowOnTimePercentage final : public IPlayoutDelayOffsetStrategy {
public:
    explicit PlayoutDelayOffsetStrategyForLowOnTimePercentage(OnTimePercentageChangeTracker&& tracker)
        : tracker_(std::move(tracker)) {}

    // A track's on-time fraction (1.0: every payload on time), from its metric; any thread.
    void OnOnTimePercentage(const pipeline::PayloadIdentifier& identifier, double onTimeFraction) {
        tracker_.Update(identifier, onTimeFraction);
    }

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& /*now*/,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        const auto samples = tracker_.TryGetUpdatedSamples();
        if (!samples) {
            return true;
        }
        double lowest = 1.0;
        for (const auto& sample : *samples) {
            if (!std::isnan(sample.onTimeFraction) && sample.onTimeFraction < lowest) {
                lowest = sample.onTimeFraction;
            }
        }
        if (lowest <= 0.95) {
            const std::chrono::milliseconds candidate = currentOffset + std::chrono::milliseconds(40);
            if (*newOffset < candidate) {
                *newOffset = candidate;
                *source = PlayoutDelayOffsetSource::LowOnTimePercentage;
            }
        }
        return true;
    }

private:
    OnTimePercentageChangeTracker tracker_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
