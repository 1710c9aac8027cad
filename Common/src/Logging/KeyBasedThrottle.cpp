/*
 * Turns a reduction factor into a bit mask by rounding it up to a power of two and subtracting
 * one. A factor of 5 becomes 8 and gives the mask 7; factors 0 and 1 give 0, which means no
 * reduction.
 */
#include "Common/Logging/KeyBasedThrottle.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace logging {

uint32_t KeyBasedThrottle::logReductionMask_ = 0;

uint32_t KeyBasedThrottle::GetLogReductionMaskFromFactor(uint32_t factor) {
    static constexpr uint32_t kLargestFactor = 2147483648u;

    uint32_t result = factor;
    // Without this cap the shift below would overflow to 0 and the loop would never end.
    if (factor > kLargestFactor) {
        result = kLargestFactor;
    } else if (factor > 1) {
        result = 1;
        while (result < factor) {
            result <<= 1;
        }
    }

    TAVRIN_DEBUG_ASSERT(result == factor, "Will use reduction factor ["
                                              << result << "] instead of [" << factor
                                              << "] as currently only power-of-2 values are supported, and ["
                                              << kLargestFactor << "] is the largest allowed value");

    return result >= 2 ? result - 1 : 0;
}

}  // namespace logging
}  // namespace tavrin
