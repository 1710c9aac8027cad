#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace logging {

// 2^64 as a long double, the bound of every quantity read into an unsigned 64-bit value.
constexpr long double kTwoToThe64 = 18446744073709551616.0L;

// Rounds halves away from zero and clamps to [0, 2^64 - 1].
inline uint64_t RoundAndClampToUnsigned64(long double value) {
    const long double rounded = std::roundl(value);
    if (rounded >= kTwoToThe64) {
        return std::numeric_limits<uint64_t>::max();
    }
    if (rounded <= 0) {
        return 0;
    }
    return static_cast<uint64_t>(rounded);
}

}  // namespace logging
}  // namespace tavrin
