/*
 * Unit tests for the links that let a new bit rate through or refuse it and bound its size, plus
 * the bandwidth estimate from round-trip time and loss. A strategy receives a proposal and its
 * source through in/out pointers, and the tests check the pass flag, the resulting bit rate and
 * the source that names what set it. The limiting links run together as a chain, while the
 * throttling and unlimited-update links run alone. The unlimited-update and increase links carry
 * state between calls, so the order of the rows in their tables is part of the test.
 */
#include "BitRate/BandwidthCalculator.h"
#include "BitRate/BitRateCompositeStrategy.h"
#include "BitRate/BitRateStrategyForAvailableBandwidth.h"
#include "BitRate/BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates.h"
#include "BitRate/BitRateStrategyForIncreaseThrottling.h"
#include "BitRate/BitRateStrategyForMaximalTemporaryBitRate.h"
#include "BitRate/BitRateStrategyForOverride.h"
#include "BitRate/BitRateStrategyForRangeLimitation.h"
#include "BitRate/BitRateStrategyForTimeThrottling.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
constexpr uint64_t kNoLimit = BitRateSummary::kNoLimit;

// bitRate and source begin as the proposal's own values, so a strategy that leaves its pointers
// alone shows up as an unchanged proposal.
struct Outcome {
    bool passed;
    uint64_t bitRate;
    BitRateSource source;
};

// Runs one decision. The strategy edits bit rate and source in place, through pointers into the
// returned Outcome. The defaults for current and now suit strategies that look at neither; the
// throttling tests pass what they depend on.
Outcome Decide(IBitRateStrategy& strategy, const BitRateSummary& summary, uint64_t proposal, BitRateSource source,
               const BitRateValue& current = {}, microseconds now = microseconds(0)) {
    Outcome outcome{false, proposal, source};
    outcome.passed = strategy.TryUpdateBitRate(now, 0, summary, current, &outcome.source, &outcome.bitRate);
    return outcome;
}

// Callers pass kNoLimit for a limit that should not take part. The other fields of the summary
// keep their defaults.
BitRateSummary Summary(uint64_t available, uint64_t tmmbr, uint64_t override) {
    BitRateSummary summary;
    summary.AvailableBitRate.BitsPerSecond = available;
    summary.MaximalTemporaryBitRate.BitsPerSecond = tmmbr;
    summary.OverrideBitRate.BitsPerSecond = override;
    return summary;
}

// The limiting links in chain order: available bandwidth, TMMBR, override, range.
TEST(BitRateLimitingTest, TheFirstLinksSetAndBoundTheProposal) {
    struct Case {
        const char* name;
        uint64_t available;
        uint64_t tmmbr;
        uint64_t override;
        uint64_t minimum;
        uint64_t maximum;
        uint64_t expected;
        BitRateSource source;
    };
    // Range limitation applies one bound per decision. With minimum 500000 and maximum 300000, a
    // bit rate of 100000 is raised to 500000 and left there, while 600000 is not below the minimum
    // and is cut to 300000. Raising keeps the source, capping replaces it.
    const Case cases[] = {
        {"nothing limits: the maximum caps", kNoLimit, kNoLimit, kNoLimit, 100000, 2000000, 2000000,
         BitRateSource::MaximumBitRateLimit},
        {"TMMBR below the available bit rate", 800000, 500000, kNoLimit, 100000, 2000000, 500000, BitRateSource::Tmmbr},
        {"TMMBR equal: the source stays", 800000, 800000, kNoLimit, 100000, 2000000, 800000,
         BitRateSource::AvailableBandwidth},
        {"override below the minimum is not held to it", 800000, kNoLimit, 300000, 400000, 2000000, 300000,
         BitRateSource::Override},
        {"raised to the minimum, source kept", 100000, kNoLimit, kNoLimit, 400000, 2000000, 400000,
         BitRateSource::AvailableBandwidth},
        {"minimum above the maximum: below ends at the minimum", 100000, kNoLimit, kNoLimit, 500000, 300000, 500000,
         BitRateSource::AvailableBandwidth},
        {"minimum above the maximum: above ends at the maximum", 600000, kNoLimit, kNoLimit, 500000, 300000, 300000,
         BitRateSource::MaximumBitRateLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitRateCompositeStrategy chain{std::make_shared<BitRateStrategyForAvailableBandwidth>(),
                                       std::make_shared<BitRateStrategyForMaximalTemporaryBitRate>(),
                                       std::make_shared<BitRateStrategyForOverride>(),
                                       std::make_shared<BitRateStrategyForRangeLimitation>(c.minimum, c.maximum)};
        // The chain starts from 0 and no source because the first link puts the available bit rate
        // in place of the proposal. If it took the smaller of the two, 0 would win.
        const Outcome outcome = Decide(chain, Summary(c.available, c.tmmbr, c.override), 0, BitRateSource::None);
        EXPECT_TRUE(outcome.passed);
        EXPECT_EQ(outcome.bitRate, c.expected);
        EXPECT_EQ(outcome.source, c.source);
    }
    // The counter is created ahead of the call whose assertion it counts. Raising 1000 to 400000
    // keeps the source, but here that source is None, which raises one debug assertion; the bit
    // rate is still raised.
    const tavrin::test::ExpectedDebugAssertions expected;
    BitRateStrategyForRangeLimitation range(400000, 2000000);
    const Outcome noSource = Decide(range, {}, 1000, BitRateSource::None);
    EXPECT_EQ(noSource.bitRate, 400000u);
    EXPECT_EQ(noSource.source, BitRateSource::None);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(BitRateLimitingTest, UnlimitedUpdatesPassOnlyAfterALimitedOneAndThenOnlyNTimes) {
    // With an allowance of 3, index 0 is refused because no limited bit rate came before it.
    // 500000 grants three unlimited passes, used up at indexes 2 to 4, so 5 and 6 are refused.
    // 400000 grants them afresh, which lets index 8 pass.
    BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates avoiding(kNoLimit, 3);
    const std::vector<uint64_t> proposals = {kNoLimit, 500000,   kNoLimit, kNoLimit, kNoLimit,
                                             kNoLimit, kNoLimit, 400000,   kNoLimit};
    const std::vector<bool> passes = {false, true, true, true, true, false, false, true, true};
    for (size_t index = 0; index < proposals.size(); ++index) {
        EXPECT_EQ(Decide(avoiding, {}, proposals[index], BitRateSource::AvailableBandwidth).passed, passes[index])
            << index;
    }
    // The origin kind counts its maximum as unlimited.
    BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates origin(2000000, 27);
    // 2000000 equals this instance's own unlimited value, so as a first update it is refused; one
    // bit per second less counts as limited and passes.
    EXPECT_FALSE(Decide(origin, {}, 2000000, BitRateSource::MaximumBitRateLimit).passed);
    EXPECT_TRUE(Decide(origin, {}, 1999999, BitRateSource::AvailableBandwidth).passed);

    // 5000000 / 190000 is about 26.3 and gives 27. A second argument of 0 must not be divided by
    // and gives 1.
    EXPECT_EQ(BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates::CalculateAllowance(5000000, 190000), 27u);
    EXPECT_EQ(BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates::CalculateAllowance(5000000, 0), 1u);
}

TEST(BandwidthCalculatorTest, SteadyStateTcpModelLessTheReserve) {
    struct Case {
        int64_t rttMilliseconds;
        double loss;
        uint64_t percentage;
        uint64_t expected;
    };
    // Rows with positive time and loss fit 11936 / (seconds x sqrt(loss)), less 60000, times
    // percentage / 100. For 100 ms and 0.01 that is 11936 / (0.1 x 0.1) = 1193600, less 60000 =
    // 1133600, and 80 % of it is 906880. At 1000 ms and full loss 11936 is less than 60000, so the
    // result stops at 0 instead of wrapping. Zero loss or zero time would mean a division by zero
    // and gives UINT64_MAX, no bound.
    const Case cases[] = {
        {100, 0.01, 80, 906880},   {50, 0.04, 80, 906880},     {200, 0.25, 80, 47488},
        {1000, 1.0, 80, 0},        {100, 0.0, 80, UINT64_MAX}, {0, 0.1, 80, UINT64_MAX},
        {100, 0.01, 100, 1133600}, {-100, 0.01, 80, 0},  // a negative round-trip time gives nothing, not a wrapped
                                                         // value
    };
    for (const Case& c : cases) {
        const BandwidthCalculator calculator(60000, c.percentage);
        EXPECT_EQ(calculator.CalculateAvailableBandwidth(milliseconds(c.rttMilliseconds), c.loss), c.expected)
            << c.rttMilliseconds << " ms, loss " << c.loss;
    }
    const BandwidthCalculator calculator(60000, 80);
    // A loss above 1, below 0 or NaN is reported by debug assertions, three in total, yet the call
    // still has to return a usable number. For 1.5 the exact value is left open: it must just stay
    // below the result for a loss of 0.01 at the same round-trip time.
    const tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_LT(calculator.CalculateAvailableBandwidth(milliseconds(100), 1.5), 906880u);
    EXPECT_EQ(calculator.CalculateAvailableBandwidth(milliseconds(100), -0.5), 0u);
    EXPECT_EQ(calculator.CalculateAvailableBandwidth(milliseconds(100), std::nan("")), 0u);
    EXPECT_EQ(expected.Count(), 3u);
}

TEST(BitRateThrottlingTest, TimeThrottlingMeasuresFromTheLastDecision) {
    BitRateStrategyForTimeThrottling throttling(
        {{sdp::SdpXBitRateTimeThrottlingType::kMinIntervalUp, milliseconds(190)},
         {sdp::SdpXBitRateTimeThrottlingType::kMinIntervalDown, milliseconds(550)}});
    // Every row is measured from this decision at 0 ms, because the caller passes it in again each
    // time. That is why 560 ms passes right after 550 ms did: a pass by the strategy itself does
    // not restart the interval.
    const BitRateValue last{microseconds(0), 1000000};
    struct Case {
        int64_t atMilliseconds;
        uint64_t proposal;
        BitRateSource source;
        bool passes;
    };
    // The intervals are inclusive: a fall passes at exactly 550 ms, a rise at 190 ms but not at
    // 189 ms. A proposal equal to the last bit rate uses the upward interval. Override skips the
    // wait, even for a fall to 10 after 1 ms.
    const Case cases[] = {
        {300, 800000, BitRateSource::AvailableBandwidth, false},
        {550, 800000, BitRateSource::AvailableBandwidth, true},
        {560, 800000, BitRateSource::AvailableBandwidth, true},
        {189, 1200000, BitRateSource::Tmmbr, false},
        {190, 1200000, BitRateSource::Tmmbr, true},
        {189, 1000000, BitRateSource::Tmmbr, false},
        {190, 1000000, BitRateSource::Tmmbr, true},
        {1, 10, BitRateSource::Override, true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Decide(throttling, {}, c.proposal, c.source, last, milliseconds(c.atMilliseconds));
        EXPECT_EQ(outcome.passed, c.passes) << c.atMilliseconds << " ms, " << c.proposal;
        // A refused proposal must come back with its bit rate unchanged too.
        EXPECT_EQ(outcome.bitRate, c.proposal);
    }
    try {
        // An empty map has to fail in the constructor. The message names a missing key and prints
        // the map, here as [].
        BitRateStrategyForTimeThrottling missing{TimeThrottlingParameters()};
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("[min-interval-up] must be in configuration map []"),
                  std::string::npos)
            << exception.what();
    }
}

TEST(BitRateThrottlingTest, IncreaseThrottlingCapsAtAMultipleOfTheLastFiveCurrentBitRates) {
    BitRateStrategyForIncreaseThrottling throttling(
        {{sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, 1.35}});
    struct Step {
        uint64_t current;
        uint64_t proposal;
        uint64_t expected;
        BitRateSource source;
    };
    // The cap is 1.35 x the highest of the last five current bit rates, the one passed with this
    // call included. At index 5 the window holds one 1000000 and four 400000s, so the cap is still
    // 1350000. At index 6 the last 1000000 has dropped out and the cap becomes 1.35 x 400000 =
    // 540000.
    const Step steps[] = {
        {1000000, 2000000, 1350000, BitRateSource::BitRateIncreaseLimit},
        {1000000, 900000, 900000, BitRateSource::AvailableBandwidth},
        {400000, 2000000, 1350000, BitRateSource::BitRateIncreaseLimit},  // 1000000 still among the last five
        {400000, 2000000, 1350000, BitRateSource::BitRateIncreaseLimit},
        {400000, 2000000, 1350000, BitRateSource::BitRateIncreaseLimit},
        {400000, 2000000, 1350000, BitRateSource::BitRateIncreaseLimit},
        {400000, 2000000, 540000, BitRateSource::BitRateIncreaseLimit},  // now only 400000s remain
        {400000, 2000000, 540000, BitRateSource::BitRateIncreaseLimit},
        {400000, 100, 100, BitRateSource::Override},
    };
    size_t index = 0;
    for (const Step& step : steps) {
        // The input source is derived from the expected one: an Override row goes in as Override,
        // the others as AvailableBandwidth. A result of BitRateIncreaseLimit must therefore come
        // from the strategy.
        const BitRateSource in =
            step.source == BitRateSource::Override ? BitRateSource::Override : BitRateSource::AvailableBandwidth;
        const Outcome outcome = Decide(throttling, {}, step.proposal, in, BitRateValue{{}, step.current});
        EXPECT_TRUE(outcome.passed);
        EXPECT_EQ(outcome.bitRate, step.expected) << "step " << index;
        EXPECT_EQ(outcome.source, step.source) << "step " << index;
        ++index;
    }
    // A multiplier below 1 is applied as it stands, so the cap can lie under the current bit rate:
    // 0.5 x 1000000 = 500000.
    BitRateStrategyForIncreaseThrottling half({{sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, 0.5}});
    EXPECT_EQ(Decide(half, {}, 900000, BitRateSource::AvailableBandwidth, BitRateValue{{}, 1000000}).bitRate, 500000u);
    // Converting minus infinity to an unsigned integer is undefined in C++, so the cap has to be
    // held at 0 before the conversion.
    BitRateStrategyForIncreaseThrottling negative(
        {{sdp::SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, -std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(Decide(negative, {}, 900000, BitRateSource::AvailableBandwidth, BitRateValue{{}, 1000000}).bitRate, 0u);
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
