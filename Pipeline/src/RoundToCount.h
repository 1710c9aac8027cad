#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace pipeline {

// Nearest whole count, halves away from zero; 0 or less (or not a number) is 0, 2^64 or more the
// largest value.
inline uint64_t RoundToCount(double value) {
    if (!(value > 0)) {
        return 0;
    }
    const double rounded = std::round(value);
    return rounded >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(rounded);
}

}  // namespace pipeline
}  // namespace tavrin
