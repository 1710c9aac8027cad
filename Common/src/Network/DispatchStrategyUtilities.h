#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace network {

// Argument checks and delay arithmetic shared by the dispatch strategies. Their settings come from
// options and environment variables, so values out of range are refused rather than wrapped.
class DispatchStrategyUtilities {
public:
    // Large enough for any emulated condition, small enough that a few of them, in microseconds,
    // still add up on a steady-clock time point without overflow.
    static constexpr int64_t kMaxMilliseconds = std::numeric_limits<int64_t>::max() / 8000;

    // Fails (TavrinException) unless 0 <= value <= kMaxMilliseconds; `name` heads the message.
    static void CheckMilliseconds(const std::chrono::milliseconds& value, const char* name);
    // Fails (TavrinException) unless the rate is a fraction in [0, 1] (NaN included).
    static void CheckRate(float rate, const char* name);

    // *delay += extra, saturating at the limits of the duration.
    static void AddDelay(std::chrono::microseconds* delay, const std::chrono::microseconds& extra);
};

}  // namespace network
}  // namespace tavrin
