#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"
#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"
#include "OnTimePercentageMetricSubscription.h"

#include <cmath>
#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Raises the offset by 40 ms over the current one when some track played at most 95 % on time.
class PlayoutDelayOffsetStrategyForLowOnTimePercentage final : public IPlayoutDelayOffsetStrategy {
public:
    // Follows the on-time share metrics of the observer (none without one) until destroyed.
    PlayoutDelayOffsetStrategyForLowOnTimePercentage(
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        OnTimePercentageChangeTracker&& tracker)
        : tracker_(std::make_shared<OnTimePercentageChangeTracker>(std::move(tracker))),
          subscription_(SubscribeToOnTimePercentage(telemetryMetricObserver, tracker_)) {}
    ~PlayoutDelayOffsetStrategyForLowOnTimePercentage() override {
        if (subscription_) {
            subscription_->Dispose();
        }
    }

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& /*now*/,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        const auto samples = tracker_->TryGetUpdatedSamples();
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
    const std::shared_ptr<OnTimePercentageChangeTracker> tracker_;
    const std::unique_ptr<disposable::IDisposable> subscription_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
