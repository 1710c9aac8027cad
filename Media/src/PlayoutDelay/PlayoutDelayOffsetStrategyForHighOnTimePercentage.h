#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"
#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"
#include "OnTimePercentageMetricSubscription.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Lowers the offset by 20 ms, at most once every 3 s, while every track plays fully on time.
class PlayoutDelayOffsetStrategyForHighOnTimePercentage final : public IPlayoutDelayOffsetStrategy {
public:
    // Follows the on-time share metrics of the observer (none without one) until destroyed.
    PlayoutDelayOffsetStrategyForHighOnTimePercentage(
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        OnTimePercentageChangeTracker&& tracker)
        : tracker_(std::make_shared<OnTimePercentageChangeTracker>(std::move(tracker))),
          subscription_(SubscribeToOnTimePercentage(telemetryMetricObserver, tracker_)) {}
    ~PlayoutDelayOffsetStrategyForHighOnTimePercentage() override {
        if (subscription_) {
            subscription_->Dispose();
        }
    }

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& now,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override {
        const auto samples = tracker_->TryGetUpdatedSamples();
        if (!samples) {
            return true;
        }
        for (const auto& sample : *samples) {
            if (sample.onTimeFraction < 1.0) {
                allHigh_ = false;
                return true;
            }
        }
        const int64_t time = now.time_since_epoch().count();
        if (!allHigh_) {
            allHigh_ = true;
            allHighSince_ = time;
            return true;
        }
        if (time - allHighSince_ < 3000000) {
            return true;
        }
        const std::chrono::milliseconds candidate = currentOffset - std::chrono::milliseconds(20);
        if (candidate < *newOffset) {
            *newOffset = candidate;
            *source = PlayoutDelayOffsetSource::HighOnTimePercentage;
            allHighSince_ = time;
        }
        return true;
    }

private:
    const std::shared_ptr<OnTimePercentageChangeTracker> tracker_;
    const std::unique_ptr<disposable::IDisposable> subscription_;
    bool allHigh_ = false;
    int64_t allHighSince_ = 0;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
