#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Decides when a value is worth logging again: never sooner than the minimum interval after the
// last logged one, then when the predicate finds it out of range of the last logged value, or
// once the maximum interval has passed.
template <typename T, typename RangePredicate>
class ValueThrottleLoggingTracker {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    ValueThrottleLoggingTracker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                RangePredicate predicate, const boost::optional<T>& lastLoggedValue,
                                const TimePoint& lastLoggedTime, int64_t minimumIntervalSeconds,
                                int64_t maximumIntervalSeconds)
        : timeProvider_(timeProvider),
          predicate_(std::move(predicate)),
          minimumIntervalSeconds_(minimumIntervalSeconds),
          maximumIntervalSeconds_(maximumIntervalSeconds),
          lastLoggedValue_(lastLoggedValue),
          lastLoggedTime_(lastLoggedTime) {
        TAVRIN_CHECK(maximumIntervalSeconds_ >= minimumIntervalSeconds_,
                     "Maximum logging interval [" << maximumIntervalSeconds_
                                                  << "s] must be no less than mininimum logging interval ["
                                                  << minimumIntervalSeconds_ << "s]");
    }

    // True when the value should be logged now; the value and the time are then remembered.
    bool ShouldLog(const T& value) {
        const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
        if (!lastLoggedValue_) {
            return Logged(value, now);
        }
        const int64_t elapsed = (now - lastLoggedTime_).count();
        if (elapsed < minimumIntervalSeconds_ * 1000000) {
            return false;
        }
        if (!predicate_.HasRangeAround(*lastLoggedValue_)) {
            predicate_.RecomputeRangeAround(*lastLoggedValue_);
        }
        if (predicate_.IsBelowRange(value) || elapsed >= maximumIntervalSeconds_ * 1000000 ||
            predicate_.IsAboveRange(value)) {
            return Logged(value, now);
        }
        return false;
    }

private:
    bool Logged(const T& value, const TimePoint& now) {
        lastLoggedValue_ = value;
        lastLoggedTime_ = now;
        return true;
    }

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    RangePredicate predicate_;
    const int64_t minimumIntervalSeconds_;
    const int64_t maximumIntervalSeconds_;
    boost::optional<T> lastLoggedValue_;
    TimePoint lastLoggedTime_;
};

}  // namespace logging
}  // namespace tavrin
