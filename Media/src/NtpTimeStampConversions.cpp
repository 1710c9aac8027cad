/*
 * Converts between microseconds and NTP's 64-bit format, with seconds in the upper half and a
 * binary fraction in the lower; no epoch offset is applied.
 */
#include "Media/NtpTimeStampConversions.h"

#include <cmath>

namespace tavrin {
namespace media {

namespace {

constexpr double kTwoTo32 = 4294967296.0;

}  // namespace

int64_t NtpTimeStampConversions::ToMicroseconds(uint64_t ntp) {
    const double seconds = static_cast<double>(ntp >> 32);
    const double fraction = static_cast<double>(ntp & 0xffffffffu);
    // 0x180000000 is 1 second plus half of 2^32, giving 1500000.
    return static_cast<int64_t>((seconds + fraction / kTwoTo32) * 1000000.0);
}

uint64_t NtpTimeStampConversions::FromMicroseconds(int64_t microseconds) {
    const int64_t seconds = microseconds / 1000000;
    const int64_t remainder = microseconds - seconds * 1000000;
    double fraction = std::round(static_cast<double>(remainder) / 1000000.0 * kTwoTo32);
    // Clamping keeps the fraction within 32 bits, clear of the seconds half.
    fraction = fraction >= 4294967295.0 ? 4294967295.0 : (fraction <= 0 ? 0 : fraction);
    return (static_cast<uint64_t>(static_cast<uint32_t>(seconds)) << 32) | static_cast<uint64_t>(fraction);
}

}  // namespace media
}  // namespace tavrin
