#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// Throttles a line by its own call rate: the calls per second over the last whole period are
// measured; while that rate stays within range of the rate at the last line written, the next line
// passes after the most interval, otherwise after the least interval. The first call passes.
class RateThrottleLoggingTracker {
public:
    RateThrottleLoggingTracker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               int64_t periodSeconds, int range, int64_t leastIntervalSeconds,
                               int64_t mostIntervalSeconds)
        : timeProvider_(timeProvider),
          periodMicroseconds_(periodSeconds * 1000000),
          tracker_(timeProvider, AbsoluteRangePredicate<int>(range), boost::none, {}, leastIntervalSeconds,
                   mostIntervalSeconds) {}

    // True when a line may be written now; *rate then holds the calls per second of the last period.
    bool ShouldLog(boost::optional<double>* rate) {
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        ++callsInPeriod_;
        if (!periodStart_) {
            periodStart_ = now;
        }
        const int64_t elapsed = (now - *periodStart_).count();
        if (elapsed >= periodMicroseconds_) {
            lastRate_ = static_cast<double>(callsInPeriod_) * 1000000.0 / static_cast<double>(elapsed);
            callsInPeriod_ = 0;
            periodStart_ = now;
        }
        if (!tracker_.ShouldLog(static_cast<int>(std::lround(lastRate_)))) {
            return false;
        }
        *rate = lastRate_;
        return true;
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const int64_t periodMicroseconds_;
    ValueThrottleLoggingTracker<int, AbsoluteRangePredicate<int>> tracker_;
    boost::optional<environment::ITimeProvider::SteadyClockTimePoint> periodStart_;
    uint64_t callsInPeriod_ = 0;
    double lastRate_ = 0.0;
};

}  // namespace logging
}  // namespace tavrin
