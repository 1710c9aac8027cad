#include "Common/Network/BackoffDelayCalculator.h"

#include "Common/Random/IRandomFloatGenerator.h"
#include "Common/System/Checks.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace network {

namespace {

constexpr uint64_t kLargestShift = 63;

// Rounds half away from zero and clamps to the signed 64-bit range.
int64_t RoundAndSaturate(double value) {
    const double rounded = std::round(value);
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (rounded >= kTwoToThe63) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded <= -kTwoToThe63) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

BackoffDelayCalculator::BackoffDelayCalculator(std::shared_ptr<random::IRandomFloatGenerator> generator,
                                               const std::chrono::milliseconds& maximumDelay)
    : generator_(std::move(generator)), maximumDelayMilliseconds_(maximumDelay.count()) {
    TAVRIN_CHECK(generator_ != nullptr, "A back-off delay calculator needs a random generator");
}

std::chrono::milliseconds BackoffDelayCalculator::CalculateDelay(uint64_t retryCount,
                                                                 const std::chrono::milliseconds& baseDelay) const {
    const int64_t exponential =
        retryCount > kLargestShift
            ? maximumDelayMilliseconds_
            : RoundAndSaturate(static_cast<double>(uint64_t{1} << retryCount) * static_cast<double>(baseDelay.count()));
    const int64_t cap = maximumDelayMilliseconds_ < exponential ? maximumDelayMilliseconds_ : exponential;
    double draw = 0.0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        draw = static_cast<double>(generator_->GenerateRandomNumber());
    }
    return std::chrono::milliseconds(RoundAndSaturate(draw * static_cast<double>(cap)));
}

}  // namespace network
}  // namespace tavrin
