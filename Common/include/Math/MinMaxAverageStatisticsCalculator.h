/*
 * Folds durations one at a time into a fixed set of running values, so no sample is stored. Mean
 * and squared deviations are kept as doubles in the duration's own ticks and become whole ticks
 * just when a snapshot is built. Taking a snapshot changes nothing, so adding can go on
 * afterwards.
 */
#pragma once

#include "Common/Math/MinMaxAverageStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace math {

// Running minimum, maximum, mean and variance (Welford) of durations; allocates nothing.
template <typename Duration>
class MinMaxAverageStatisticsCalculator {
public:
    void Reset() { *this = MinMaxAverageStatisticsCalculator(); }

    void Add(const Duration& value) {
        // The first sample sets both bounds; otherwise the initial 0 would stay the minimum of
        // positive samples.
        if (count_ == 0) {
            minimum_ = value;
            maximum_ = value;
        } else {
            minimum_ = std::min(minimum_, value);
            maximum_ = std::max(maximum_, value);
        }
        ++count_;
        const double sample = static_cast<double>(value.count());
        const double delta = sample - mean_;
        mean_ += delta / static_cast<double>(count_);
        // Multiplies the distance from the old mean by that from the new one. For samples 2 and 4,
        // the second call has delta 2 and mean 3 and adds 2 * 1 = 2; the deviation is then sqrt(2
        // / 1), rounded to 1.
        squaredDeviations_ += delta * (sample - mean_);
    }

    MinMaxAverageStatistics<Duration> GetMinMaxAverageStatistics() const {
        MinMaxAverageStatistics<Duration> statistics;
        statistics.count = count_;
        if (count_ == 0) {
            return statistics;
        }
        statistics.minimum = minimum_;
        statistics.maximum = maximum_;
        statistics.average = Duration(Round(mean_));
        if (count_ >= 2) {
            statistics.standardDeviation =
                Duration(Round(std::sqrt(std::max(0.0, squaredDeviations_ / static_cast<double>(count_ - 1)))));
        }
        return statistics;
    }

    // Nearest, halves away from zero, saturating at the representation's limits.
    static typename Duration::rep Round(double value) {
        using Rep = typename Duration::rep;
        const double rounded = std::round(value);
        if (std::isnan(rounded)) {
            return 0;
        }
        // The 64-bit maximum becomes 2^63 as a double, one past the limit, so equality must
        // saturate too: casting it back would be undefined.
        if (rounded >= static_cast<double>(std::numeric_limits<Rep>::max())) {
            return std::numeric_limits<Rep>::max();
        }
        if (rounded <= static_cast<double>(std::numeric_limits<Rep>::lowest())) {
            return std::numeric_limits<Rep>::lowest();
        }
        return static_cast<Rep>(rounded);
    }

private:
    Duration minimum_{0};
    Duration maximum_{0};
    uint64_t count_ = 0;
    double mean_ = 0.0;
    double squaredDeviations_ = 0.0;
};

}  // namespace math
}  // namespace tavrin
