// The receiver-report summary's value throttles on a fake clock: each throttle's own condition
// between the 2 s minimum and the 10 s maximum, and the percentage ranges' rounding and saturation.
#include "CommonTest/SettableTimeProvider.h"
#include "Rtcp/PercentageBasedRangePredicate.h"
#include "Rtcp/RtcpReceiverReportSummaryThrottles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using std::chrono::milliseconds;

// The report that every case starts from. The defaults are the centres of the ranges under test,
// so changing one of them also changes which values in the case table count as in range.
struct Values {
    double loss = 0.0;
    uint32_t cumulative = 100;
    milliseconds jitter{20};
    milliseconds roundTripTime{100};
    double averageLoss = 0.1;
    uint64_t bandwidth = 1000000;
};

// One second report, judged against a first one made of default values. The time decides whether
// the minimum or the maximum interval applies, and the values decide whether a throttle's own
// condition holds.
struct ThrottleCase {
    const char* name;
    int64_t atSeconds;  // after the first, logged, report
    Values values;
    bool logged;
};

TEST(RtcpReceiverReportSummaryThrottlesTest, EachThrottleFiresOnItsOwnCondition) {
    // Each call starts from fresh defaults and alters one field, so a logged report can be put
    // down to that field's throttle alone.
    auto changed = [](auto change) {
        Values values;
        change(values);
        return values;
    };
    // Cases at 3 s lie past the minimum and short of the maximum, where only the change counts.
    // Cumulative loss and round-trip time around 100 accept 80 to 120, jitter around 20 ms accepts
    // 10 to 30 ms, and bandwidth accepts 800000 to 1200000, bounds included. Average loss goes by
    // distance: 0.04 away from 0.1 is a 40 % change and still stays quiet. The cases at 2 s and 10
    // s show that both time limits are inclusive.
    const std::vector<ThrottleCase> cases = {
        {"unchanged within the maximum", 5, Values{}, false},
        {"unchanged at the maximum", 10, Values{}, true},
        {"loss before the minimum", 1, changed([](Values& v) { v.loss = 0.5; }), false},
        {"loss after the minimum", 2, changed([](Values& v) { v.loss = 0.01; }), true},
        {"cumulative loss +20 % is in range", 3, changed([](Values& v) { v.cumulative = 120; }), false},
        {"cumulative loss +21 %", 3, changed([](Values& v) { v.cumulative = 121; }), true},
        {"cumulative loss -21 %", 3, changed([](Values& v) { v.cumulative = 79; }), true},
        {"jitter +50 % is in range", 3, changed([](Values& v) { v.jitter = milliseconds(30); }), false},
        {"jitter +55 %", 3, changed([](Values& v) { v.jitter = milliseconds(31); }), true},
        {"round-trip time -20 % is in range", 3, changed([](Values& v) { v.roundTripTime = milliseconds(80); }), false},
        {"round-trip time +21 %", 3, changed([](Values& v) { v.roundTripTime = milliseconds(121); }), true},
        {"average loss moved by 0.04", 3, changed([](Values& v) { v.averageLoss = 0.14; }), false},
        {"average loss moved by 0.06", 3, changed([](Values& v) { v.averageLoss = 0.04; }), true},
        {"bandwidth -20 % is in range", 3, changed([](Values& v) { v.bandwidth = 800000; }), false},
        {"bandwidth +25 %", 3, changed([](Values& v) { v.bandwidth = 1250000; }), true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
        // New for each case, since a logged report moves the stored values and times that the next
        // call is judged by.
        RtcpReceiverReportSummaryThrottles throttles(clock);
        const Values first;
        // This call also sets the baseline, so the second call means nothing if it fails.
        ASSERT_TRUE(throttles.ShouldLog(first.loss, first.cumulative, first.jitter, first.roundTripTime,
                                        first.averageLoss, first.bandwidth))
            << "the first report always";
        clock->Advance(std::chrono::seconds(each.atSeconds));
        const Values& v = each.values;
        EXPECT_EQ(throttles.ShouldLog(v.loss, v.cumulative, v.jitter, v.roundTripTime, v.averageLoss, v.bandwidth),
                  each.logged);
    }
}

// Every throttle records its own last logged value: a jitter change that fired does not stop the
// cumulative loss from being judged against its own last value.
TEST(RtcpReceiverReportSummaryThrottlesTest, EveryThrottleSeesEveryReport) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    RtcpReceiverReportSummaryThrottles throttles(clock);
    ASSERT_TRUE(throttles.ShouldLog(0.0, 100, milliseconds(20), milliseconds(100), 0.1, 1000000));
    clock->Advance(std::chrono::seconds(3));
    // Two throttles fire at once: jitter 40 ms is above 30 ms and cumulative loss 130 is above
    // 120. If the evaluation stopped at the first one that fired, the other would keep its old
    // centre.
    ASSERT_TRUE(throttles.ShouldLog(0.0, 130, milliseconds(40), milliseconds(100), 0.1, 1000000));
    // Again past the 2 s minimum, so silence has to come from the range: around 130 it reaches
    // from 104 to 156, whereas around a stale 100 it would end at 120 and 150 would be logged.
    clock->Advance(std::chrono::seconds(3));
    // 150 is within 20 % of 130 (the last logged value), though not of 100.
    EXPECT_FALSE(throttles.ShouldLog(0.0, 150, milliseconds(40), milliseconds(100), 0.1, 1000000));
}

TEST(PercentageBasedRangePredicateTest, BoundsRoundSaturateAndSwapForNegativeCentres) {
    // For a centre of -10 the factors 0.8 and 1.2 give -8 and -12, so the larger factor yields the
    // lower bound. Without a swap the range would be empty and -10 itself would lie outside it.
    PercentageBasedRangePredicate<int64_t> signedRange(0.2);
    signedRange.RecomputeRangeAround(-10);
    EXPECT_TRUE(signedRange.HasRangeAround(-10));
    EXPECT_FALSE(signedRange.IsBelowRange(-12));
    EXPECT_TRUE(signedRange.IsBelowRange(-13));
    EXPECT_FALSE(signedRange.IsAboveRange(-8));
    EXPECT_TRUE(signedRange.IsAboveRange(-7));

    PercentageBasedRangePredicate<uint32_t> rounded(0.2);
    rounded.RecomputeRangeAround(13);  // 10.4 and 15.6 round to 10 and 16
    EXPECT_FALSE(rounded.IsBelowRange(10));
    EXPECT_TRUE(rounded.IsBelowRange(9));
    EXPECT_FALSE(rounded.IsAboveRange(16));
    EXPECT_TRUE(rounded.IsAboveRange(17));

    PercentageBasedRangePredicate<uint64_t> saturated(0.2);
    // 1.2 times the maximum does not fit the type. The upper bound has to stop at the maximum, or
    // the centre could end up above its own range.
    saturated.RecomputeRangeAround(std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(saturated.IsAboveRange(std::numeric_limits<uint64_t>::max()));

    PercentageBasedRangePredicate<milliseconds> durations(0.5);
    durations.RecomputeRangeAround(milliseconds(9));  // 4.5 and 13.5 round away from zero
    EXPECT_FALSE(durations.IsBelowRange(milliseconds(5)));
    // Tells the rounding modes apart: 4.5 rounded half to even would be 4, and 4 ms would then be
    // in range.
    EXPECT_TRUE(durations.IsBelowRange(milliseconds(4)));
    EXPECT_FALSE(durations.IsAboveRange(milliseconds(14)));
    EXPECT_TRUE(durations.IsAboveRange(milliseconds(15)));
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
