#pragma once

#include <cstdint>
#include <limits>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// A rational time, value / timescale seconds, as the platform's media layer counts it; a time
// without a positive timescale is invalid.
struct Time {
    int64_t value = 0;
    int32_t timescale = 0;
    bool valid = false;
};

constexpr Time kTimeInvalid{};

inline Time MakeTime(int64_t value, int32_t timescale) {
    return Time{value, timescale, timescale > 0};
}

// NaN for an invalid time.
inline double GetSeconds(const Time& time) {
    return time.valid ? static_cast<double>(time.value) / time.timescale : std::numeric_limits<double>::quiet_NaN();
}

// -1, 0 or 1; invalid times equal each other and follow every valid time.
inline int CompareTime(const Time& left, const Time& right) {
    if (!left.valid || !right.valid) {
        return left.valid == right.valid ? 0 : (left.valid ? -1 : 1);
    }
    // Cross products in 128 bits never overflow.
    const __int128 l = static_cast<__int128>(left.value) * right.timescale;
    const __int128 r = static_cast<__int128>(right.value) * left.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

// The timing of one sample.
struct SampleTimingInfo {
    Time duration;
    Time presentationTimeStamp;
    Time decodeTimeStamp;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
