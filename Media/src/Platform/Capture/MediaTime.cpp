/*
 * Does arithmetic on rational times, with invalid operands handled before any division by the
 * timescale.
 */
#include "Platform/Capture/MediaTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

MediaTime MediaTime::Subtract(const MediaTime& other) const {
    if (!valid || !other.valid) {
        return Invalid();
    }
    if (timescale == other.timescale) {
        return Make(value - other.value, timescale);
    }
    const int32_t scale = std::max(timescale, other.timescale);
    const auto rescale = [scale](const MediaTime& time) {
        // Each operand is truncated before subtracting: 1/24 minus 1/30 uses scale 30, where 1.25
        // becomes 1, giving 0/30.
        return static_cast<int64_t>(static_cast<double>(time.value) * scale / time.timescale);
    };
    return Make(rescale(*this) - rescale(other), scale);
}

MediaTime MediaTime::DividedBy(int32_t divisor) const {
    if (!valid || divisor <= 0) {
        return Invalid();
    }
    // Growing the timescale keeps the value exact: 1/30 divided by 2 is 1/60. The product is
    // 64-bit so that it can be tested against the 32-bit limit; past that, the result is rounded
    // to nanoseconds.
    const int64_t scale = static_cast<int64_t>(timescale) * divisor;
    if (scale <= std::numeric_limits<int32_t>::max()) {
        return Make(value, static_cast<int32_t>(scale));
    }
    constexpr int32_t kNanoseconds = 1000000000;
    return Make(static_cast<int64_t>(std::llround(Seconds() / divisor * kNanoseconds)), kNanoseconds);
}

int64_t MediaTime::Microseconds() const {
    if (!valid) {
        return 0;
    }
    // The 128-bit product cannot overflow before the division; 1/30 gives 33333.
    return static_cast<int64_t>(static_cast<__int128>(value) * 1000000 / timescale);
}

int MediaTime::Compare(const MediaTime& a, const MediaTime& b) {
    if (!a.valid || !b.valid) {
        return a.valid == b.valid ? 0 : (a.valid ? 1 : -1);
    }
    // Cross-multiplying avoids rounding: 1/30 and 2/60 both give 60. Valid timescales are
    // positive, so the order is kept.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
