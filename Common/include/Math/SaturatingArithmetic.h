#pragma once

#include <cstdint>
#include <limits>

namespace tavrin {
namespace math {

// Sums and differences of 64-bit counts (microseconds, time stamps) that clamp at the 64-bit limits
// instead of wrapping: an unset time stamp or duration is the largest value and must not turn a
// bound check around, and input from outside must not make arithmetic undefined.
inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

inline int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

// A wide intermediate (sums of several 64-bit terms) clamped to the 64-bit range.
inline int64_t SaturateToInt64(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

}  // namespace math
}  // namespace tavrin
