/*
 * Estimates in floating point and returns whole bits per second; the estimate and the final share
 * both go through ToBitRate, so an extreme ratio saturates instead of overflowing the cast.
 */
#include "BitRate/BandwidthCalculator.h"

#include "Common/System/Checks.h"

#include <cmath>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

constexpr double kTwoToThe64 = 18446744073709551616.0;

// Nearest integer, halves away from zero, held to the range of the type (NaN gives 0).
uint64_t ToBitRate(double value) {
    const double rounded = std::round(value);
    if (rounded >= kTwoToThe64) {
        return UINT64_MAX;
    }
    // Negated so that NaN, which fails all ordered comparisons, ends here too; casting it to
    // uint64_t would be undefined.
    if (!(rounded > 0)) {
        return 0;
    }
    return static_cast<uint64_t>(rounded);
}

}  // namespace

uint64_t BandwidthCalculator::CalculateAvailableBandwidth(const std::chrono::microseconds& roundTripTime,
                                                          double lossRate) const {
    TAVRIN_DEBUG_ASSERT(lossRate >= 0.0 && lossRate <= 1.0,
                        "Loss rate [" << lossRate << "] must be greater or equal to 0.0 and smaller or equal to 1.0");
    if (lossRate == 0.0 || roundTripTime.count() == 0) {
        return UINT64_MAX;
    }
    const double seconds = static_cast<double>(roundTripTime.count()) / 1000000.0;
    // 100 ms and a loss of 0.01 give 11936 / 0.1 * 10 = 1193600.
    const uint64_t estimate = ToBitRate(11936.0 / seconds * (1.0 / std::sqrt(lossRate)));
    // Must precede the unsigned subtraction, which would wrap.
    if (estimate < reservedBitRate_) {
        return 0;
    }
    return ToBitRate(static_cast<double>(estimate - reservedBitRate_) *
                     static_cast<double>(targetBandwidthUtilizationPercentage_) / 100.0);
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
