#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Linux stand-in for the platform's rational media time: value / timescale seconds, or invalid.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 0;
    bool valid = false;

    static MediaTime Make(int64_t value, int32_t timescale) { return MediaTime{value, timescale, timescale > 0}; }
    static MediaTime Invalid() { return MediaTime{}; }
    static MediaTime Zero() { return Make(0, 1); }

    double Seconds() const { return valid ? static_cast<double>(value) / timescale : 0.0; }
    bool IsZero() const { return valid && value == 0; }
    // Exact when both share a timescale; otherwise in the finer of the two.
    MediaTime Subtract(const MediaTime& other) const;
    // This time divided by a whole number, exactly while the timescale fits.
    MediaTime DividedBy(int32_t divisor) const;
    // Whole microseconds, truncated toward zero.
    int64_t Microseconds() const;
    // -1, 0 or 1; an invalid time is below every valid one.
    static int Compare(const MediaTime& a, const MediaTime& b);
    static MediaTime Maximum(const MediaTime& a, const MediaTime& b) { return Compare(a, b) >= 0 ? a : b; }
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
