#pragma once

#include "Common/Math/IIntervalExponentialMovingAverage.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace bitrate {

// One stream's round-trip times from its receiver reports: the most recent, a minimum and a maximum
// that follow a new extreme at once and otherwise drift towards the samples by 1/64 of the gap, and
// a moving average.
class RoundTripTimeStatisticsManager {
public:
    using Average = math::IIntervalExponentialMovingAverage<double>;

    explicit RoundTripTimeStatisticsManager(std::shared_ptr<Average> averageRoundTripTime)
        : averageRoundTripTime_(std::move(averageRoundTripTime)) {}

    // The new extreme for `compare` (std::less for the minimum, std::greater for the maximum).
    template <typename Compare>
    int64_t CalculateMinMaxValue(const int64_t& sample, const boost::optional<int64_t>& previous,
                                 const Compare& compare) const;

    void Update(int64_t sampleMicroseconds, const Average::TimePoint& time);

    int64_t GetMostRecentRoundTripTime() const { return mostRecentRoundTripTime_; }
    const boost::optional<int64_t>& GetMinimumRoundTripTime() const { return minimumRoundTripTime_; }
    const boost::optional<int64_t>& GetMaximumRoundTripTime() const { return maximumRoundTripTime_; }
    const Average& GetAverageRoundTripTime() const { return *averageRoundTripTime_; }

private:
    static void WarnNegative();

    const std::shared_ptr<Average> averageRoundTripTime_;
    int64_t mostRecentRoundTripTime_ = 0;
    boost::optional<int64_t> minimumRoundTripTime_;
    boost::optional<int64_t> maximumRoundTripTime_;
};

template <typename Compare>
int64_t RoundTripTimeStatisticsManager::CalculateMinMaxValue(const int64_t& sample,
                                                             const boost::optional<int64_t>& previous,
                                                             const Compare& compare) const {
    if (!previous) {
        return sample;
    }
    const double blended = static_cast<double>(*previous) * 0.984375 + static_cast<double>(sample) * 0.015625;
    if (compare(static_cast<double>(sample), blended)) {
        return sample;
    }
    if (blended < 0) {
        WarnNegative();
    }
    const double rounded = std::round(blended);
    if (rounded >= 9223372036854775808.0) {
        return INT64_MAX;
    }
    if (rounded <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
