#include "BitRate/RoundTripTimeStatisticsManager.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

using Average = RoundTripTimeStatisticsManager::Average;

// Keeps the raw samples in order and reports no average or deviation, so the tests see the input
// and not a computed result.
class RecordingAverage : public Average {
public:
    void Reset() override {}
    double Add(const double& value, const TimePoint&) override {
        samples.push_back(value);
        return value;
    }
    boost::optional<double> GetAverage() const override { return boost::none; }
    boost::optional<double> GetStandardDeviation() const override { return boost::none; }
    uint64_t GetSampleCount() const override { return samples.size(); }
    TimePoint GetPreviousTimeStamp() const override { return {}; }
    std::vector<double> samples;
};

TEST(RoundTripTimeStatisticsManagerTest, ExtremesFollowAtOnceAndDriftBackByASixtyFourth) {
    struct Case {
        boost::optional<int64_t> previous;
        int64_t sample;
        int64_t minimum;
        int64_t maximum;
    };
    // Results are rounded to the nearest integer. From 100000 towards 200000 the minimum moves by
    // 100000 / 64 = 1562.5 to 101563; towards 50000 the maximum moves by 781.25 to 99219. A gap of
    // 1 moves nothing.
    const Case cases[] = {
        {boost::none, 123, 123, 123},     {100000, 200000, 101563, 200000}, {100000, 50000, 50000, 99219},
        {100000, 100000, 100000, 100000}, {100000, 100001, 100000, 100001},
    };
    const RoundTripTimeStatisticsManager manager(std::make_shared<RecordingAverage>());
    for (const Case& c : cases) {
        EXPECT_EQ(manager.CalculateMinMaxValue(c.sample, c.previous, std::less<double>()), c.minimum) << c.sample;
        EXPECT_EQ(manager.CalculateMinMaxValue(c.sample, c.previous, std::greater<double>()), c.maximum) << c.sample;
    }
    // Without rounding, 64 steps would end near 163501. The expected 163500 includes the rounding
    // of each step, as the integer result is fed back in.
    boost::optional<int64_t> minimum = 100000;
    for (int index = 0; index < 64; ++index) {
        minimum = manager.CalculateMinMaxValue(200000, minimum, std::less<double>());
    }
    EXPECT_EQ(*minimum, 163500);
    const tavrin::test::ExpectedDebugAssertions expected;
    // Negative times raise one debug assertion but still give a result: -20 + 10 / 64 is about
    // -19.84 and rounds to -20.
    EXPECT_EQ(manager.CalculateMinMaxValue(-10, boost::optional<int64_t>(-20), std::less<double>()), -20);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(RoundTripTimeStatisticsManagerTest, UpdateKeepsTheRecordAndFeedsTheAverage) {
    const auto average = std::make_shared<RecordingAverage>();
    RoundTripTimeStatisticsManager manager(average);
    // Before the first sample there is no minimum, which is different from a minimum of 0.
    EXPECT_FALSE(manager.GetMinimumRoundTripTime());
    manager.Update(100000, {});
    manager.Update(200000, {});
    EXPECT_EQ(manager.GetMostRecentRoundTripTime(), 200000);
    EXPECT_EQ(*manager.GetMinimumRoundTripTime(), 101563);
    EXPECT_EQ(*manager.GetMaximumRoundTripTime(), 200000);
    // The average must receive the samples themselves, not the drifting extremes.
    EXPECT_EQ(average->samples, (std::vector<double>{100000, 200000}));
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
