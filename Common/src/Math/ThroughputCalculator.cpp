/*
 * Reports the bit rate since the previous computation, by comparing the byte total and the clock
 * with the values remembered from that call.
 */
#include "Common/Math/ThroughputCalculator.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace math {

// timeProvider_ must be declared before previousComputation_, whose initialiser reads it.
ThroughputCalculator::ThroughputCalculator(const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : timeProvider_(timeProvider), previousComputation_(timeProvider_->GetSteadyClockTimePoint()) {}

uint64_t ThroughputCalculator::ComputeBitsPerSecond() {
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    const int64_t elapsed = (now - previousComputation_).count();
    // The remembered values stay, so these bytes count in the next call.
    if (elapsed == 0) {
        return 0;
    }
    // 250000 bytes in 500000 microseconds are 0.5 seconds and 4000000 bits per second.
    const float seconds = static_cast<float>(elapsed) / 1000000.0f;
    const auto bytes = static_cast<double>(static_cast<float>(totalBytes_ - totalBytesAtPreviousComputation_));
    const double rate = bytes * 8.0 / static_cast<double>(seconds);
    totalBytesAtPreviousComputation_ = totalBytes_;
    previousComputation_ = now;
    // 2^64: the first double that does not fit.
    constexpr double kTooLarge = 18446744073709551616.0;
    // Written as a negation so that NaN ends here too.
    if (!(rate > 0.0)) {
        return 0;
    }
    if (rate >= kTooLarge) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(std::round(rate));
}

}  // namespace math
}  // namespace tavrin
