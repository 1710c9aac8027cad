#pragma once

#include "Environment/ITimeProvider.h"
#include "System/Checks.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace logging {

// Decides when a changing value is worth a log line: the first value, a value that left the range
// around the last logged one (no sooner than the minimum interval), and any value once the maximum
// interval has passed. Not synchronised.
template <typename T, typename Predicate>
class ValueThrottleLoggingTracker {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    ValueThrottleLoggingTracker(std::shared_ptr<const environment::ITimeProvider>&& timeProvider, Predicate&& predicate,
                                std::optional<T>&& lastValue, TimePoint&& lastLoggedTime,
                                std::chrono::seconds minimumInterval, std::chrono::seconds maximumInterval)
        : timeProvider_(std::move(timeProvider)),
          predicate_(std::move(predicate)),
          minimumInterval_(minimumInterval),
          maximumInterval_(maximumInterval),
          lastValue_(std::move(lastValue)),
          lastLoggedTime_(std::move(lastLoggedTime)) {
        TAVRIN_CHECK(maximumInterval_ >= minimumInterval_, "Maximum logging interval ["
                                                               << maximumInterval_.count()
                                                               << "s] must be no less than mininimum logging interval ["
                                                               << minimumInterval_.count() << "s]");
    }

    // True when value should be logged now; it then becomes the last logged value.
    bool ShouldLog(T value) {
        const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
        if (!Decide(value, now)) {
            return false;
        }
        lastValue_ = value;
        lastLoggedTime_ = now;
        return true;
    }

private:
    bool Decide(T value, const TimePoint& now) {
        if (!lastValue_) {
            return true;
        }
        const auto sinceLast = now - lastLoggedTime_;
        if (sinceLast < minimumInterval_) {
            return false;
        }
        if (!predicate_.HasRangeAround(*lastValue_)) {
            predicate_.RecomputeRangeAround(*lastValue_);
        }
        return predicate_.IsBelowRange(value) || sinceLast >= maximumInterval_ || predicate_.IsAboveRange(value);
    }

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    Predicate predicate_;
    const std::chrono::seconds minimumInterval_;
    const std::chrono::seconds maximumInterval_;
    std::optional<T> lastValue_;
    TimePoint lastLoggedTime_;
};

}  // namespace logging
}  // namespace tavrin
