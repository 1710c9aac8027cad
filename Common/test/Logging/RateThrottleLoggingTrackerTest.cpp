// The rate throttle of frequent lines on a fake clock: the first line passes, a steady rate passes
// again only after the most interval, a changed rate after the least interval.
#include "Common/Logging/RateThrottleLoggingTracker.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tavrin {
namespace logging {
namespace {

TEST(RateThrottleLoggingTrackerTest, SteadyRatesWaitForTheMostIntervalChangedOnesForTheLeast) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    RateThrottleLoggingTracker throttle(clock, 1, 2, 2, 10);
    std::vector<std::pair<int64_t, double>> passed;  // milliseconds since the start, rate
    int64_t now = 0;
    const auto call = [&] {
        boost::optional<double> rate;
        if (throttle.ShouldLog(&rate)) {
            ASSERT_TRUE(rate.has_value());
            passed.emplace_back(now, *rate);
        }
    };
    // Ten calls a second for 14 s, then a hundred a second.
    for (; now < 14000; now += 100) {
        call();
        clock->Advance(std::chrono::milliseconds(100));
    }
    for (; now <= 16000; now += 10) {
        call();
        clock->Advance(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(passed.size(), 4u);
    EXPECT_EQ(passed[0], std::make_pair(int64_t{0}, 0.0)) << "the first passes before any rate is known";
    EXPECT_EQ(passed[1].first, 2000) << "the rate left the range of the last line's: the least interval";
    EXPECT_DOUBLE_EQ(passed[1].second, 10.0);
    EXPECT_EQ(passed[2].first, 12000) << "steady: the most interval";
    EXPECT_EQ(passed[3].first, 15000) << "the burst shows in the period ending at 15 s";
    EXPECT_DOUBLE_EQ(passed[3].second, 100.0);
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
