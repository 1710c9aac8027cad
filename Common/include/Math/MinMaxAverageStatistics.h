#pragma once

#include <cstdint>

namespace tavrin {
namespace math {

// Minimum, maximum, mean and sample standard deviation of a set of durations; all 0 when empty.
template <typename Duration>
struct MinMaxAverageStatistics {
    Duration minimum{0};
    Duration maximum{0};
    Duration average{0};
    Duration standardDeviation{0};
    uint64_t count = 0;
};

template <typename Duration>
bool operator==(const MinMaxAverageStatistics<Duration>& a, const MinMaxAverageStatistics<Duration>& b) {
    return a.minimum == b.minimum && a.maximum == b.maximum && a.average == b.average &&
           a.standardDeviation == b.standardDeviation && a.count == b.count;
}

}  // namespace math
}  // namespace tavrin
