/*
 * Exercises the strategy that uses round-trip times to judge how much bit rate can be carried
 * without excessive delay. Use builds a fresh strategy; Run makes one call and checks the bit rate
 * and source written back. The calls build up state: a start-up phase, a window of samples pairing
 * the round-trip time with the last bit rate, and a flag set once the target was exceeded above
 * capacity. Capacity is the highest bit rate in that window. Expected values depend on the calls
 * before them, so a step cannot be moved or dropped alone.
 */
#include "BitRate/BitRateStrategyForRealTimeBitRateCapacity.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <variant>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

using Key = sdp::SdpXBitRateRealTimeBrCapacityType;
using std::chrono::milliseconds;

// The default set of every controller kind.
RealTimeBrCapacityParameters Defaults() {
    // The map's values are a variant, so the type of a literal matters: counts need the ul suffix
    // and multipliers a decimal point, or the strategy's typed read throws.
    return {
        {Key::kFastStartIncreaseMultiplier, 1.05},
        {Key::kIncreaseMultiplier, 1.005},
        {Key::kAboveHigherThresholdMultiplier, 0.9},
        {Key::kAboveMiddleThresholdMultiplier, 0.95},
        {Key::kAboveLowerThresholdMultiplier, 1.0},
        {Key::kInitialSampleCountToIgnore, 2ul},
        {Key::kStartupSampleInterval, 25ul},
        {Key::kExcessiveStartupMultiplier, 0.5},
        {Key::kNormalOperationRealTimeRtt, milliseconds(60)},
        {Key::kInitialTargetRealTimeRtt, milliseconds(200)},
    };
}

// lastBitRate is what a sample records, while proposal is what gets limited. The steps keep the
// two apart to show which of them a rule uses.
struct Step {
    const char* name;
    int64_t rttMilliseconds;
    uint64_t lastBitRate;
    uint64_t proposal;
    BitRateSource sourceIn;
    uint64_t expectedBitRate;
    BitRateSource expectedSource;
};

class RealTimeCapacityTest : public ::testing::Test {
protected:
    // Has to be called before Run, as strategy_ is empty until then. A further call replaces the
    // strategy and so drops its samples and its flag.
    void Use(RealTimeBrCapacityParameters parameters) {
        strategy_ = std::make_unique<BitRateStrategyForRealTimeBitRateCapacity>(
            1234, parameters, std::make_shared<logging::Logger>("RealTimeCapacityTest", boost::none, false));
    }

    // Makes one call and compares what the strategy wrote back. The time argument stays at its
    // default, so no step advances a clock. The call must return true even when the bit rate is
    // cut: here the strategy limits proposals and does not refuse them.
    void Run(const Step& step) {
        SCOPED_TRACE(step.name);
        BitRateSummary summary;
        summary.MostRecentRoundTripTimes.minimum = std::chrono::microseconds(step.rttMilliseconds * 1000);
        BitRateSource source = step.sourceIn;
        uint64_t bitRate = step.proposal;
        EXPECT_TRUE(strategy_->TryUpdateBitRate({}, 0, summary, BitRateValue{{}, step.lastBitRate}, &source, &bitRate));
        EXPECT_EQ(bitRate, step.expectedBitRate);
        EXPECT_EQ(source, step.expectedSource);
    }

    void RunAll(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            Run(step);
        }
    }

    std::unique_ptr<BitRateStrategyForRealTimeBitRateCapacity> strategy_;
};

constexpr BitRateSource kIn = BitRateSource::AvailableBandwidth;

TEST_F(RealTimeCapacityTest, StartUpCutsExcessiveRoundTripTimesBeforeAnySampleCounts) {
    Use(Defaults());
    // The start-up cut is taken from the last bit rate, not from the proposal: 0.5 x 1000000 =
    // 500000 in the first row and 0.5 x 703500 = 351750 at 201 ms. In the last row the cut would
    // be above the proposal of 0, and a cut must not raise a proposal.
    RunAll({
        {"first call: start-up cut to half the last bit rate", 300, 1000000, 1200000, kIn, 500000,
         BitRateSource::ExcessiveRoundTripTime},
        {"second and third calls add no sample", 100, 500000, 600000, kIn, 600000, kIn},
        {"", 100, 600000, 700000, kIn, 700000, kIn},
        // 1.005 x 700000 is just below 703500 in binary; the candidate is truncated.
        {"fourth call: first sample, increase capped at 1.005 x capacity", 100, 700000, 800000, kIn, 703499,
         BitRateSource::BitRateRealTimeCapacity},
        {"round-trip time on the target counts as real time", 200, 703500, 703500, kIn, 703500, kIn},
        {"one millisecond above: start-up cut, flag stays clear", 201, 703500, 703500, kIn, 351750,
         BitRateSource::ExcessiveRoundTripTime},
        {"override passes untouched", 150, 351750, 900000, BitRateSource::Override, 900000, BitRateSource::Override},
        {"a proposal of 0 stays 0", 201, 351750, 0, kIn, 0, kIn},
    });
}

TEST_F(RealTimeCapacityTest, AfterStartUpActsOnlyOnceTheTargetWasExceededAboveCapacity) {
    RealTimeBrCapacityParameters parameters = Defaults();
    // With both counts at 0, start-up is over once the first sample is in. Otherwise the 250 ms
    // rows would be cut to half the last bit rate, 500000.
    parameters[Key::kInitialSampleCountToIgnore] = 0ul;
    parameters[Key::kStartupSampleInterval] = 0ul;
    Use(parameters);
    // Capacity is 1000000 from the second call on. At 250 ms a proposal of 1000000 is not above
    // it, but 1100000 is and becomes 0.9 x 1000000. Fast start then compares 1.05 x 900000 =
    // 945000 with the capacity and takes 1000000. In the last row the candidate is 1050000, above
    // the proposal of 990000.
    RunAll({
        {"the first call never adds a sample", 50, 1000000, 1000000, kIn, 1000000, kIn},
        {"sample (50 ms, 1000 kbps)", 50, 1000000, 1000000, kIn, 1000000, kIn},
        {"excessive, but at or below capacity: left alone", 250, 1000000, 1000000, kIn, 1000000, kIn},
        {"excessive above capacity: 0.9 x capacity, flag set", 250, 1000000, 1100000, kIn, 900000,
         BitRateSource::ExcessiveRoundTripTime},
        {"fast start: max(1.05 x last, capacity)", 50, 900000, 2000000, kIn, 1000000,
         BitRateSource::BitRateRealTimeCapacity},
        {"a candidate above the proposal changes nothing", 50, 1000000, 990000, kIn, 990000, kIn},
    });
}

// Twenty samples of 100 ms at 1000 kbps (the first call adds none), the target exceeded once: then the deviation rules.
// The current round-trip time enters the window before the decision (19 x 100 ms and it).
TEST_F(RealTimeCapacityTest, CutsByHowFarTheRoundTripTimeRisesAboveItsHistory) {
    // Capacity and last bit rate are both 1000000 in these rows, so the cuts read directly as
    // multipliers: 0.98, 0.95 and 0.9. The mean includes the row's own sample, for 130 ms (19 x
    // 100 + 130) / 20 = 101.5 ms. 1.005 x 1000000 lies just below 1005000 in binary and is
    // truncated to 1004999.
    const Step cases[] = {
        {"110 ms, within one deviation: increase capped", 110, 1000000, 1200000, kIn, 1004999,
         BitRateSource::BitRateRealTimeCapacity},
        {"50 ms with a 97.5 ms mean: no fast start, capped", 50, 1000000, 1200000, kIn, 1004999,
         BitRateSource::BitRateRealTimeCapacity},
        {"130 ms: more than one deviation", 130, 1000000, 1000000, kIn, 980000, BitRateSource::ElevatedRoundTripTime},
        {"150 ms: more than two deviations", 150, 1000000, 1000000, kIn, 950000, BitRateSource::ElevatedRoundTripTime},
        {"170 ms: more than three deviations", 170, 1000000, 1000000, kIn, 900000, BitRateSource::HighRoundTripTime},
        {"below the mean and below capacity: nothing", 90, 1000000, 400000, kIn, 400000, kIn},
    };
    for (const Step& step : cases) {
        RealTimeBrCapacityParameters parameters = Defaults();
        parameters[Key::kInitialSampleCountToIgnore] = 0ul;
        parameters[Key::kStartupSampleInterval] = 0ul;
        // With the default of 1.0 the candidate for 130 ms would equal the proposal of 1000000,
        // and the rule could not be seen at work.
        parameters[Key::kAboveLowerThresholdMultiplier] = 0.98;
        // A new strategy for each row, so that no row inherits the sample of the one before.
        Use(parameters);
        Run({"the first call never adds a sample", 100, 1000000, 1000000, kIn, 1000000, kIn});
        Run({"seed", 100, 1000000, 1000000, kIn, 1000000, kIn});
        // Sets the flag that the deviation rules need. At 300 ms the round-trip time is over the
        // 200 ms target, so this call adds no sample; the seed and the 19 fills make up the
        // twenty.
        Run({"exceed", 300, 1000000, 2000000, kIn, 900000, BitRateSource::ExcessiveRoundTripTime});
        for (int index = 0; index < 19; ++index) {
            Run({"fill", 100, 1000000, 1000000, kIn, 1000000, kIn});
        }
        Run(step);
    }
}

// The fast-start rule shows the capacity itself: max(1.05 x last, capacity).
TEST_F(RealTimeCapacityTest, TheWindowKeepsTwentySamplesSoCapacityCanFall) {
    RealTimeBrCapacityParameters parameters = Defaults();
    parameters[Key::kInitialSampleCountToIgnore] = 0ul;
    parameters[Key::kStartupSampleInterval] = 0ul;
    Use(parameters);
    Run({"the first call never adds a sample", 50, 2000000, 2000000, kIn, 2000000, kIn});
    Run({"sample at 2000 kbps", 50, 2000000, 2000000, kIn, 2000000, kIn});
    // 3000000 is above the capacity, so the result is 0.9 x 2000000 and the flag is set, which
    // fast start relies on further down.
    Run({"exceed", 300, 2000000, 3000000, kIn, 1800000, BitRateSource::ExcessiveRoundTripTime});
    // Each fill records the last bit rate of 1000000. The proposal of 500000 stays below the
    // candidates, so it comes back unchanged. Together with the 2000000 sample the window now
    // holds 19.
    for (int index = 0; index < 18; ++index) {
        Run({"fill", 50, 1000000, 500000, kIn, 500000, kIn});
    }
    Run({"twentieth sample: capacity still 2000 kbps", 50, 1000000, 2500000, kIn, 2000000,
         BitRateSource::BitRateRealTimeCapacity});
    // Only one sample stood at 2000000. Once it is pushed out, capacity is 1000000 and 1.05 x
    // 1000000 = 1050000 is the larger candidate.
    Run({"twenty-first: the 2000 kbps sample has left", 50, 1000000, 2500000, kIn, 1050000,
         BitRateSource::BitRateRealTimeCapacity});
}

TEST_F(RealTimeCapacityTest, ConfigurationMustHoldEveryKeyWithItsKind) {
    RealTimeBrCapacityParameters missing = Defaults();
    missing.erase(Key::kStartupSampleInterval);
    try {
        Use(missing);
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("[startup-sample-interval] must be in configuration map ["),
                  std::string::npos);
        // The message also prints the entries that are present, durations with their unit.
        EXPECT_NE(std::string(exception.what()).find("initial-target-real-time-rtt=200ms"), std::string::npos);
    }
    RealTimeBrCapacityParameters wrongKind = Defaults();
    // An unsigned long where a double is read: the variant is not converted to 2.0, so the read
    // throws.
    wrongKind[Key::kIncreaseMultiplier] = 2ul;
    EXPECT_THROW(Use(wrongKind), std::bad_variant_access);

    RealTimeBrCapacityParameters outOfRange = Defaults();
    // Exactly 1.0 is already out of range for both multipliers. Unlike a missing key or a wrong
    // kind, this is reported by debug assertions and construction still completes.
    outOfRange[Key::kFastStartIncreaseMultiplier] = 1.0;
    outOfRange[Key::kAboveHigherThresholdMultiplier] = 1.0;
    const tavrin::test::ExpectedDebugAssertions expected;
    Use(outOfRange);
    EXPECT_EQ(expected.Count(), 2u);
}

// Multipliers from a description may be anything; no candidate may turn into a wrapped bit rate.
TEST_F(RealTimeCapacityTest, BadMultipliersNeverWrapTheBitRate) {
    RealTimeBrCapacityParameters parameters = Defaults();
    parameters[Key::kExcessiveStartupMultiplier] = -3.0;
    parameters[Key::kIncreaseMultiplier] = std::numeric_limits<double>::quiet_NaN();
    // Stays alive through Use and the runs below. The number of assertions is left open here.
    const tavrin::test::ExpectedDebugAssertions expected;
    Use(parameters);
    // -3.0 x 1000000 is negative and has no unsigned form, so the cut has to end at 0.
    Run({"negative start-up cut", 300, 1000000, 1200000, kIn, 0, BitRateSource::ExcessiveRoundTripTime});
    // The defaults ignore two samples, so this call and the next add none. The cap is first
    // applied in the call after them, where a NaN candidate must not replace the proposal.
    Run({"", 100, 1000000, 1200000, kIn, 1200000, kIn});
    Run({"", 100, 1000000, 1200000, kIn, 1200000, kIn});
    Run({"NaN cap leaves the proposal", 100, 1000000, 1200000, kIn, 1200000, kIn});
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
