// The time-stamped statistics of playback timing: the windowed median, the interval moving
// extremum and the range test of the throttled trackers.
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <limits>
#include <vector>

namespace tavrin {
namespace math {
namespace {

using TimePoint = IMedian<double>::TimePoint;

// Times are plain offsets from the clock's epoch, so the tests read no clock and 5000000 is
// exactly one window of 5 s.
TimePoint At(int64_t microseconds) {
    return TimePoint(std::chrono::microseconds(microseconds));
}

TEST(MedianTest, MiddleOfTheSamplesOfTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int64_t>> samples;  // value, time
        boost::optional<double> median;
    };
    // The samples arrive unsorted: 4, 1, 3, 2 has the middle values 2 and 3 and so the median 2.5.
    // In the window row the newest sample is at 6 s, which leaves 1 to 6 and a median of 3.5; with
    // the 100 still counted it would be 4.
    const std::vector<Case> cases = {
        {"empty", {}, boost::none},
        {"one sample", {{7.5, 0}}, 7.5},
        {"odd count", {{4, 0}, {1, 1}, {3, 2}}, 3.0},
        {"even count: mean of the two middle values", {{4, 0}, {1, 1}, {3, 2}, {2, 3}}, 2.5},
        {"negative values", {{-4, 0}, {-1, 1}, {-3, 2}, {-2, 3}}, -2.5},
        // Samples at 0..6 s: the one at exactly 5 s before the newest stays, the one at 0 goes.
        {"window of 5 s",
         {{100, 0}, {1, 1000000}, {2, 2000000}, {3, 3000000}, {4, 4000000}, {5, 5000000}, {6, 6000000}},
         3.5},
        {"equal time stamps", {{1, 10}, {9, 10}}, 5.0},
    };
    MedianFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh median for each row keeps samples of one row out of the next, whose times start
        // again at 0.
        const auto median = factory.CreateMedian<double>(std::chrono::seconds(5));
        for (const auto& sample : c.samples) {
            median->Add(sample.first, At(sample.second));
        }
        EXPECT_EQ(median->Get(), c.median);
        // Reset must bring back the empty state, which is told apart from a median of 0 by
        // boost::none.
        median->Reset();
        EXPECT_EQ(median->Get(), boost::none);
    }
}

TEST(MedianTest, RefusesASampleOlderThanTheNewest) {
    const auto median = MedianFactory().CreateMedian<double>(std::chrono::seconds(5));
    median->Add(10, At(2000));
    // Declared before the offending Add so that the assertion raised there is counted.
    tavrin::test::ExpectedDebugAssertions expected;
    // The sample is one microsecond too old. It is dropped and not sorted in: with 99 accepted the
    // median would be 54.5, not 10.
    median->Add(99, At(1999));
    EXPECT_EQ(expected.CountContaining("Attempting to insert value [99] with time stamp [@1999us], which is smaller "
                                       "than most recently inserted sample [10] at [@2000us]"),
              1u);
    EXPECT_EQ(median->Get(), 10.0);
}

// A sample beyond the tracked extreme replaces it at once. Any other sample pulls the value
// towards itself, and the gap left after n intervals is the old gap times (1 - decay)^n.
TEST(IntervalExponentialMovingExtremumTest, TakesExtremesAtOnceAndRelaxesPerInterval) {
    struct Case {
        const char* name;
        bool maximum;
        double decay;
        std::vector<std::pair<double, int64_t>> samples;  // value, time
        double tracked;
    };
    // With decay 0.5, going from 100 towards 0 leaves 50 after 5 s and 100 * 0.5^2 = 25 after 10
    // s. With decay 0.1 a minimum of 0 closes a tenth of the gap to 100 and reaches 10. At no
    // elapsed time the factor is 1, so the value stays.
    const std::vector<Case> cases = {
        {"maximum halves its gap in one interval", true, 0.5, {{100, 0}, {0, 5000000}}, 50},
        {"maximum keeps its value at no elapsed time", true, 0.5, {{100, 0}, {0, 0}}, 100},
        {"maximum takes a higher value at once", true, 0.5, {{10, 0}, {20, 0}}, 20},
        {"minimum keeps 10 against 20 at the same time", false, 0.1, {{10, 0}, {20, 0}}, 10},
        {"minimum rises by a tenth in one interval", false, 0.1, {{0, 0}, {100, 5000000}}, 10},
        {"two intervals close three quarters", true, 0.5, {{100, 0}, {0, 10000000}}, 25},
        {"minimum takes a lower value at once", false, 0.1, {{10, 0}, {-12.5, 1}}, -12.5},
    };
    RollingExtremumFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both trackers are built for each row, but just the one the row names is fed and read.
        const auto maximum = factory.CreateIntervalExponentialMovingMaximum<double>(c.decay, std::chrono::seconds(5));
        const auto minimum = factory.CreateIntervalExponentialMovingMinimum<double>(c.decay, std::chrono::seconds(5));
        // Keeps what the final Add returned, so that it and the getter can be held to the same
        // number.
        double last = 0;
        for (const auto& sample : c.samples) {
            last = c.maximum ? maximum->Add(sample.first, At(sample.second))
                             : minimum->Add(sample.first, At(sample.second));
        }
        EXPECT_DOUBLE_EQ(last, c.tracked);
        EXPECT_DOUBLE_EQ(c.maximum ? *maximum->GetMaximum() : *minimum->GetMinimum(), c.tracked);
    }
}

TEST(IntervalExponentialMovingExtremumTest, BothViewsShareOneValueAndResetForgetsIt) {
    // Built directly rather than through the factory, because the test needs both getters on one
    // object.
    IntervalExponentialMovingExtremum<double, std::greater<double>> extremum(0.5, std::chrono::seconds(5));
    EXPECT_EQ(extremum.GetMaximum(), boost::none);
    extremum.Add(3, At(0));
    EXPECT_EQ(extremum.GetMaximum(), extremum.GetMinimum());
    extremum.Reset();
    EXPECT_EQ(extremum.GetMaximum(), boost::none);
    EXPECT_EQ(extremum.GetMinimum(), boost::none);
    // After Reset the first sample is taken as it is. Had the 3 survived, this maximum tracker
    // would not have dropped to -1 within 5 microseconds.
    EXPECT_EQ(extremum.Add(-1, At(5)), -1);
}

TEST(IntervalExponentialMovingExtremumTest, EarlierTimeCountsAsNoTimeElapsed) {
    const auto maximum =
        RollingExtremumFactory().CreateIntervalExponentialMovingMaximum<double>(0.5, std::chrono::seconds(5));
    maximum->Add(100, At(5000000));
    tavrin::test::ExpectedDebugAssertions expected;
    // The clock went back by 5 s. Counting that as zero elapsed time keeps the 100; a negative
    // exponent would have pushed the value away from the sample.
    EXPECT_EQ(maximum->Add(0, At(0)), 100);
    EXPECT_EQ(expected.CountContaining(
                  "The current time [0] needs to be greater than or equal to the previous time [5000000]"),
              1u);
    // The earlier time is the new reference: 5 s later the gap halves.
    EXPECT_EQ(maximum->Add(0, At(5000000)), 50);
}

TEST(AbsoluteRangePredicateTest, WithinRangeIncludesBothBoundsAndSaturates) {
    struct Case {
        double reference;
        double value;
        bool within;
    };
    // At the ends of the double range a delta of 20 is far below the spacing of neighbouring
    // values, so the bound stays at the limit itself.
    const double kMax = std::numeric_limits<double>::max();
    const double kLowest = std::numeric_limits<double>::lowest();
    logging::AbsoluteRangePredicate<double> predicate(20.0);
    // With delta 20 around 100 the range is 80 to 120, both ends included, so 79.9 and 120.1 fall
    // just outside. The rows around 10 and -12.5 show that the sign of the operands does not
    // matter.
    for (const Case& c : {Case{100, 80, true}, Case{100, 120, true}, Case{100, 79.9, false}, Case{100, 120.1, false},
                          Case{10, -10, true}, Case{10, -10.1, false}, Case{-12.5, -32.5, true}, Case{kMax, kMax, true},
                          Case{kLowest, kLowest, true}}) {
        SCOPED_TRACE(testing::Message() << c.reference << " / " << c.value);
        EXPECT_EQ(predicate.IsWithinRange(c.reference, c.value), c.within);
    }
    // Integers have no such rounding: (2^63-2) + 5000 does not fit int64_t. The bound has to stop
    // at the limit of the type for the maximum to count as within range.
    logging::AbsoluteRangePredicate<int64_t> integers(5000);
    EXPECT_TRUE(integers.IsWithinRange(std::numeric_limits<int64_t>::max() - 1, std::numeric_limits<int64_t>::max()));
    EXPECT_TRUE(integers.IsWithinRange(std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::min()));
    EXPECT_FALSE(integers.IsWithinRange(0, 5001));
}

TEST(AbsoluteRangePredicateTest, NegativeDeltaIsReportedAndKept) {
    // Has to exist before the predicate, because the assertion comes from the predicate's
    // constructor.
    tavrin::test::ExpectedDebugAssertions expected;
    logging::AbsoluteRangePredicate<int> predicate(-1);
    EXPECT_EQ(expected.CountContaining("delta[-1] must be non-negative."), 1u);
    // With -1 still in force the range around 0 would run from 1 to -1, so not even the reference
    // itself is inside.
    EXPECT_FALSE(predicate.IsWithinRange(0, 0));
}

}  // namespace
}  // namespace math
}  // namespace tavrin
