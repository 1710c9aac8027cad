#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace pipeline {

// Nearest whole count, halves away from zero; 0 or less (or not a number) is 0, 2^64 or more the
// largest value. The value std::round gives, without its library call on the per-packet paths.
inline uint64_t RoundToCount(double value) {
    if (!(value > 0)) {
        return 0;
    }
    if (value < 9223372036854775808.0) {
        // Below 2^63 the truncation is exact, and so is the fraction it leaves.
        const auto whole = static_cast<uint64_t>(static_cast<int64_t>(value));
        return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
    }
    // From 2^63 on every double is whole.
    return value >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(value);
}

}  // namespace pipeline
}  // namespace tavrin
