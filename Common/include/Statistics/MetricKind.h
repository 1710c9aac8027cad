#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace statistics {

// How the points of a time series relate to each other.
enum class MetricKind : uint16_t {
    GAUGE = 0,
    DELTA = 1,
    CUMULATIVE = 2,
};

// "GAUGE", "DELTA", "CUMULATIVE"; other values as "[Unknown tavrin::statistics::MetricKind=N]".
std::ostream& operator<<(std::ostream& stream, const MetricKind& metricKind);

}  // namespace statistics
}  // namespace tavrin
