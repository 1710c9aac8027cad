/*
 * Keeps a running mean and variance as doubles whatever T is, and converts to T only on the way
 * out, so rounding never feeds back into the state. Samples enter through Add alone, which turns
 * the elapsed time into a weight, damps an outlier, then updates mean, variance and time stamp for
 * the next call. The getters only read that state.
 */
#pragma once

#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <boost/optional.hpp>

namespace tavrin {
namespace math {

// Exponential moving average over irregular samples: a sample one interval after the previous one
// weighs alpha, a later one more, an earlier one less. Once enough samples were seen, an outlier's
// excess beyond the threshold (in standard deviations) is compressed, and the threshold widens after
// each consecutive outlier so that a lasting change is still followed. No locks.
template <typename T>
class IntervalExponentialMovingAverage final : public IIntervalExponentialMovingAverage<T> {
    static_assert(std::is_arithmetic<T>::value, "samples are numbers");

public:
    using TimePoint = typename IIntervalExponentialMovingAverage<T>::TimePoint;

    IntervalExponentialMovingAverage(double initialOutlierThreshold, double outlierThresholdGrowth,
                                     double outlierDampingExponent, uint64_t minimumSampleCountForOutliers,
                                     double alpha, std::chrono::microseconds interval)
        : initialOutlierThreshold_(initialOutlierThreshold),
          outlierThresholdGrowth_(outlierThresholdGrowth),
          outlierDampingExponent_(outlierDampingExponent),
          minimumSampleCountForOutliers_(minimumSampleCountForOutliers),
          alpha_(alpha),
          interval_(interval),
          outlierThreshold_(initialOutlierThreshold) {}

    // The previous time stamp stays as it was; the next Add seeds the state and overwrites it
    // before any elapsed time is computed.
    void Reset() override {
        average_.reset();
        variance_.reset();
        outlierThreshold_ = initialOutlierThreshold_;
        sampleCount_ = 0;
    }

    T Add(const T& value, const TimePoint& time) override {
        const double x0 = static_cast<double>(value);
        // The first sample becomes the mean with zero variance and is not counted in sampleCount_.
        if (!average_ || !variance_) {
            average_ = x0;
            variance_ = 0.0;
            previousTimeStamp_ = time;
            return Convert(x0);
        }
        int64_t elapsed = (time - previousTimeStamp_).count();
        TAVRIN_DEBUG_ASSERT(elapsed >= 0, "The current time ["
                                              << time.time_since_epoch().count()
                                              << "] needs to be greater than or equal to the previous time ["
                                              << previousTimeStamp_.time_since_epoch().count() << "]");
        // A negative elapsed time would give a negative weight; zero makes the weight 0, so the
        // sample leaves mean and variance unchanged.
        if (elapsed < 0) {
            elapsed = 0;
        }
        // With alpha 0.1, one interval gives 0.1, two give 1 - 0.81 = 0.19. The interval must not
        // be zero, as it is the divisor.
        const double weight =
            1.0 - std::pow(1.0 - alpha_, static_cast<double>(elapsed) / static_cast<double>(interval_.count()));
        const double mean = *average_;
        double delta = x0 - mean;
        double x = x0;
        ++sampleCount_;
        if (sampleCount_ > minimumSampleCountForOutliers_ &&
            std::fabs(delta) > std::sqrt(*variance_) * outlierThreshold_) {
            const double sigma = std::sqrt(*variance_);
            // After identical samples sigma is 0 and the limit below would be a zero divisor, so
            // the sample enters undamped, yet still widens the threshold.
            if (sigma != 0.0) {
                const double limit = outlierThreshold_ * sigma;
                // With threshold 3, sigma 2 and exponent 0.25 the limit is 6; a delta of 96 is 16
                // times that, and 16^0.25 = 2, so it shrinks to 12.
                const double damped = limit * std::pow(std::fabs(delta) / limit, outlierDampingExponent_);
                delta = delta < 0 ? -damped : damped;
                x = mean + delta;
            }
            // From 3 with growth 1.2 the threshold goes to 3.6, then 4.32; the first sample within
            // it restores the initial value.
            outlierThreshold_ *= outlierThresholdGrowth_;
        } else {
            outlierThreshold_ = initialOutlierThreshold_;
        }
        const double newMean = (1.0 - weight) * mean + weight * x;
        // Needs the old mean (through delta) and the new one, so it runs before average_ is
        // overwritten. Both factors share a sign, which keeps the variance from going negative.
        // Mean 10, variance 4, sample 20, weight 0.5: new mean 15, variance 2 + 0.5 * 10 * 5 = 27.
        variance_ = (1.0 - weight) * *variance_ + weight * delta * (x - newMean);
        average_ = newMean;
        previousTimeStamp_ = time;
        return Convert(newMean);
    }

    boost::optional<T> GetAverage() const override {
        if (!average_) {
            return boost::none;
        }
        return Convert(*average_);
    }

    boost::optional<T> GetStandardDeviation() const override {
        if (!variance_) {
            return boost::none;
        }
        return Convert(std::sqrt(*variance_));
    }

    uint64_t GetSampleCount() const override { return sampleCount_; }
    TimePoint GetPreviousTimeStamp() const override { return previousTimeStamp_; }

private:
    // Floating types take the value itself; integral ones round half away from zero and saturate.
    static T Convert(double value) {
        if constexpr (std::is_floating_point<T>::value) {
            return static_cast<T>(value);
        } else {
            const double rounded = std::round(value);
            // The negated comparison also catches NaN, which thus yields the lowest value, or 0
            // for unsigned types.
            if (!(rounded > static_cast<double>(std::numeric_limits<T>::lowest()))) {
                return std::numeric_limits<T>::lowest() < 0 ? std::numeric_limits<T>::lowest() : T(0);
            }
            // 2^64 as a double is exact; anything at or above it saturates.
            if (rounded >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
                return std::numeric_limits<T>::max();
            }
            // Only values within T's range get here; converting an out-of-range double to an
            // integer is undefined behaviour.
            return static_cast<T>(rounded);
        }
    }

    const double initialOutlierThreshold_;
    const double outlierThresholdGrowth_;
    const double outlierDampingExponent_;
    const uint64_t minimumSampleCountForOutliers_;
    const double alpha_;
    const std::chrono::microseconds interval_;
    // Set and cleared together with variance_; empty means no sample since construction or Reset.
    boost::optional<double> average_;
    boost::optional<double> variance_;
    double outlierThreshold_;
    uint64_t sampleCount_ = 0;
    TimePoint previousTimeStamp_{};
};

}  // namespace math
}  // namespace tavrin
