/*
 * Checks a moving average whose sample weights depend on the time elapsed since the previous
 * sample, along with its standard deviation and sample count. Instances come from the factory and
 * are fed explicit time stamps, so no real clock is involved. The tests go from the first samples
 * through missing or negative elapsed time, damping of outliers and Reset to the rounding and
 * limits of integer instances. The state carries over from one Add to the next, so the order of
 * the samples is part of each expectation.
 */
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace tavrin {
namespace math {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using MovingAverageTime = IIntervalExponentialMovingAverage<double>::TimePoint;

const MovingAverageTime kMovingAverageStart{seconds(1000)};

// With factor 0.5 and an interval of 1 s the old average keeps the share 0.5^(elapsed seconds),
// and the new sample gets the rest: 0.5 after one second, 0.75 after two.
std::shared_ptr<IIntervalExponentialMovingAverage<double>> MovingAverageOfDoubles() {
    return IntervalExponentialMovingAverageFactory().CreateIntervalExponentialMovingAverage<double>(0.5, seconds(1));
}

TEST(IntervalExponentialMovingAverageTest, TheFirstTwoSamples) {
    const auto average = MovingAverageOfDoubles();
    EXPECT_FALSE(average->GetAverage());
    EXPECT_FALSE(average->GetStandardDeviation());
    EXPECT_DOUBLE_EQ(average->Add(4.0, kMovingAverageStart), 4.0);
    EXPECT_DOUBLE_EQ(*average->GetAverage(), 4.0);
    EXPECT_DOUBLE_EQ(*average->GetStandardDeviation(), 0.0);
    // The first sample only sets the average and is not counted, so the count is one less than the
    // number of calls to Add.
    EXPECT_EQ(average->GetSampleCount(), 0u);

    // Weight 0.5 one interval later: average 6, variance 0.5 x (0 + 0.5 x 16) = 4.
    EXPECT_DOUBLE_EQ(average->Add(8.0, kMovingAverageStart + seconds(1)), 6.0);
    EXPECT_DOUBLE_EQ(*average->GetStandardDeviation(), 2.0);
    EXPECT_EQ(average->GetSampleCount(), 1u);

    // Two intervals later the weight is 1 - 0.25.
    EXPECT_DOUBLE_EQ(average->Add(10.0, kMovingAverageStart + seconds(3)), 0.25 * 6.0 + 0.75 * 10.0);
}

// A weight of 1 - 0.5^0 = 0 leaves average and deviation alone, yet the sample is counted and its
// time stored. An earlier time is treated the same way, with one debug assertion on top.
TEST(IntervalExponentialMovingAverageTest, SamplesWithoutElapsedTimeWeighNothing) {
    struct Case {
        const char* name;
        microseconds offset;
        size_t assertions;
    };
    for (const Case& c : {Case{"same time", microseconds(0), 0}, Case{"earlier time", -seconds(1), 1}}) {
        // Created anew for each case, so assertions from one case are not counted in the next.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto average = MovingAverageOfDoubles();
        average->Add(4.0, kMovingAverageStart);
        EXPECT_DOUBLE_EQ(average->Add(100.0, kMovingAverageStart + c.offset), 4.0) << c.name;
        EXPECT_DOUBLE_EQ(*average->GetStandardDeviation(), 0.0) << c.name;
        EXPECT_EQ(average->GetSampleCount(), 1u) << c.name;
        // The stored time follows the sample even backwards, so the next elapsed time is measured
        // from the earlier stamp.
        EXPECT_EQ(average->GetPreviousTimeStamp(), kMovingAverageStart + c.offset) << c.name;
        EXPECT_EQ(expected.CountContaining("] needs to be greater than or equal to the previous time ["), c.assertions)
            << c.name;
    }
}

TEST(IntervalExponentialMovingAverageTest, OutliersAreDampedFromTheSixthSampleOnAndTheToleranceGrows) {
    const auto average = MovingAverageOfDoubles();
    auto time = kMovingAverageStart;
    average->Add(10.0, time);
    // Alternating 8 and 12 builds a spread; samples 1 to 5 after the first are never outliers.
    for (int i = 1; i <= 4; ++i) {
        time += seconds(1);
        average->Add(i % 2 ? 8.0 : 12.0, time);
    }
    // By hand the average runs 10, 9, 10.5, 9.25, 10.625 and the variance ends at 3.359375, a
    // sigma of about 1.83.
    const double mean = *average->GetAverage();
    const double sigma = *average->GetStandardDeviation();
    ASSERT_GT(sigma, 0.0);

    // The fifth sample after the first is still taken as it is, however far out.
    {
        // Works on a copy so that the extreme sample does not disturb the series continued below.
        // The cast is unchecked and relies on the factory returning exactly this class.
        const auto copy = std::make_shared<IntervalExponentialMovingAverage<double>>(
            *std::static_pointer_cast<IntervalExponentialMovingAverage<double>>(average));
        EXPECT_DOUBLE_EQ(copy->Add(1000.0, time + seconds(1)), 0.5 * mean + 0.5 * 1000.0);
    }
    time += seconds(1);
    average->Add(mean, time);  // the fifth: ordinary
    // Read again because the fifth sample changed the spread: a sample equal to the average leaves
    // 10.625 in place but halves the variance, so sigma is now about 1.30.
    const double mean5 = *average->GetAverage();
    const double sigma5 = *average->GetStandardDeviation();
    time += seconds(1);
    // The sixth: 3 sigma tolerance, excess compressed with the exponent 0.25.
    const double deviation = 1000.0 - mean5;
    const double limit = 3.0 * sigma5;
    const double damped = limit * std::pow(deviation / limit, 0.25);
    // The limit is about 3.89 and the deviation 989.375, damped to about 15.5. The average
    // therefore moves only to about 18.4, where the undamped sample would pull it to about 505.
    EXPECT_NEAR(average->Add(1000.0, time), mean5 + 0.5 * damped, 1e-9);
}

TEST(IntervalExponentialMovingAverageTest, WithoutSpreadADifferentValueIsTakenUndampedButWidensTheTolerance) {
    const auto average = MovingAverageOfDoubles();
    auto time = kMovingAverageStart;
    for (int i = 0; i < 8; ++i) {
        average->Add(5.0, time);
        time += seconds(1);
    }
    EXPECT_DOUBLE_EQ(*average->GetStandardDeviation(), 0.0);
    // This is the eighth sample after the first, so damping would be possible by count; but with
    // sigma 0 the limit is 0 too, and the result is the plain (5 + 9) / 2 = 7.
    EXPECT_DOUBLE_EQ(average->Add(9.0, time), 7.0);
}

TEST(IntervalExponentialMovingAverageTest, ResetStartsAfresh) {
    const auto average = MovingAverageOfDoubles();
    average->Add(4.0, kMovingAverageStart);
    average->Add(8.0, kMovingAverageStart + seconds(1));
    average->Reset();
    EXPECT_FALSE(average->GetAverage());
    EXPECT_EQ(average->GetSampleCount(), 0u);
    // The time of the last sample survives Reset, unlike average and count. The next sample is
    // still taken whole: 3, not a blend of 6 and 3.
    EXPECT_EQ(average->GetPreviousTimeStamp(), kMovingAverageStart + seconds(1));
    EXPECT_DOUBLE_EQ(average->Add(3.0, kMovingAverageStart + seconds(2)), 3.0);
}

TEST(IntervalExponentialMovingAverageTest, IntegerInstancesRoundHalvesAwayFromZeroAndSaturate) {
    struct Case {
        double first;
        double second;
        int64_t expected;
    };
    // Weight 0.5 one interval later: the mean of the two samples.
    for (const Case& c : {Case{2.0, 3.0, 3}, Case{-2.0, -3.0, -3}, Case{1.0, 2.0, 2}, Case{-1.0, -1.0, -1}}) {
        const auto average =
            IntervalExponentialMovingAverageFactory().CreateIntervalExponentialMovingAverage<int64_t>(0.5, seconds(1));
        average->Add(static_cast<int64_t>(c.first), kMovingAverageStart);
        EXPECT_EQ(average->Add(static_cast<int64_t>(c.second), kMovingAverageStart + seconds(1)), c.expected)
            << c.first << " " << c.second;
    }
    const auto unsignedAverage =
        IntervalExponentialMovingAverageFactory().CreateIntervalExponentialMovingAverage<uint64_t>(0.5, seconds(1));
    // The nearest double to this maximum is 2^64, one past the range, so converting it back has to
    // clamp.
    unsignedAverage->Add(std::numeric_limits<uint64_t>::max(), kMovingAverageStart);
    EXPECT_EQ(*unsignedAverage->GetAverage(), std::numeric_limits<uint64_t>::max());
}

}  // namespace
}  // namespace math
}  // namespace tavrin
