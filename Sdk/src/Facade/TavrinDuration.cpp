/*
 * Holds a time span as seconds in floating point and converts it to and from whole milliseconds,
 * so 1500 ms is kept as 1.5.
 */
#include "Sdk/Facade/TavrinDuration.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace facade {

TavrinDuration::TavrinDuration(const std::chrono::milliseconds& cppDuration)
    : seconds_(static_cast<TavrinTimeInterval>(cppDuration.count()) / 1000.0) {}

TavrinDuration::TavrinDuration(TavrinTimeInterval nsTimeInterval) : seconds_(nsTimeInterval) {}

std::chrono::milliseconds TavrinDuration::getCppMilliseconds() const {
    return std::chrono::milliseconds(toMilliseconds(seconds_));
}

int64_t TavrinDuration::toMilliseconds(TavrinTimeInterval seconds) {
    const double milliseconds = seconds * 1000.0;
    // A double past the 64-bit range (or NaN) has no defined integer: saturate instead.
    if (std::isnan(milliseconds)) {
        // NaN compares false with both limits below, so without this test it would reach the cast.
        return 0;
    }
    // As a double this literal is 2^63, one past the largest int64_t, hence >= and not >.
    if (milliseconds >= 9223372036854775807.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (milliseconds <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    // Drops the fraction toward zero: 1.2345 s gives 1234.
    return static_cast<int64_t>(milliseconds);
}

}  // namespace facade
}  // namespace tavrin
