#pragma once

#include <cstdint>

namespace tavrin {
namespace media {

// NTP time stamps (seconds in the upper 32 bits, the fraction in the lower) and microseconds.
class NtpTimeStampConversions {
public:
    // Truncated toward zero.
    static int64_t ToMicroseconds(uint64_t ntp);
    // The fraction to the nearest, held to 0 .. 2^32 - 1; the seconds' low 32 bits.
    static uint64_t FromMicroseconds(int64_t microseconds);
};

}  // namespace media
}  // namespace tavrin
