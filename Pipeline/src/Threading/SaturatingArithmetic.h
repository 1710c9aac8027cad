#pragma once

#include <cstdint>
#include <limits>

namespace tavrin {
namespace pipeline {
namespace threading {

// Sums and differences of microsecond counts that clamp at the 64-bit limits instead of wrapping:
// an unset time stamp or duration is the largest value and must not turn a bound check around.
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

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
