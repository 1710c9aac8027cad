/*
 * Checks the strategy that keeps a bit rate from swinging back and forth across thresholds: after
 * enough drops into a band within a jump window, proposals are held to that band's upper limit.
 * The first test covers how the bands are derived and how parameter tables become strategies. The
 * other two feed traces of updates to a strategy, where the last bit rate decides which band was
 * entered and the limit is applied to the proposal. Entries persist from step to step, so the
 * times ascend and the order of the steps matters.
 */
#include "BitRate/BitRateStrategyForSwitchingBitRateThresholds.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

using std::chrono::milliseconds;
using BitRateStrategyForSwitchingBitRateThresholdsKey = sdp::SdpXBitRateSwitchingThresholdsType;
using Strategy = BitRateStrategyForSwitchingBitRateThresholds;

std::shared_ptr<logging::Logger> Logger() {
    return std::make_shared<logging::Logger>("SwitchingThresholdsTest", boost::none, false);
}

// Builds one parameter table for the factory. Duration and count share one map, so each must be
// given in its own type.
SwitchingThresholdsParameters Table(int64_t jumpWindowMilliseconds, unsigned long downgrades) {
    return {{BitRateStrategyForSwitchingBitRateThresholdsKey::kJumpWindow, milliseconds(jumpWindowMilliseconds)},
            {BitRateStrategyForSwitchingBitRateThresholdsKey::kNumberOfDowngrades, downgrades}};
}

struct BitRateStrategyForSwitchingBitRateThresholdsStep {
    const char* name;
    int64_t atMilliseconds;
    uint64_t lastBitRate;
    uint64_t proposal;
    uint64_t expected;
    BitRateSource source;
};

// Each step goes in as AvailableBandwidth, so a source of BitRateThresholdSwitching shows that the
// strategy itself lowered the proposal. The strategy belongs to the caller, and a second call with
// it continues the same trace.
void RunTrace(Strategy& strategy, const std::vector<BitRateStrategyForSwitchingBitRateThresholdsStep>& steps) {
    for (const BitRateStrategyForSwitchingBitRateThresholdsStep& step : steps) {
        SCOPED_TRACE(step.name);
        BitRateSource source = BitRateSource::AvailableBandwidth;
        uint64_t bitRate = step.proposal;
        EXPECT_TRUE(strategy.TryUpdateBitRate(std::chrono::microseconds(step.atMilliseconds * 1000), 0, {},
                                              BitRateValue{{}, step.lastBitRate}, &source, &bitRate));
        EXPECT_EQ(bitRate, step.expected);
        EXPECT_EQ(source, step.source);
    }
}

TEST(SwitchingThresholdsTest, BandsEndBelowTheNextThresholdAndAtMostAQuarterAbove) {
    // Each of the two tables yields its own strategy over the same thresholds.
    const auto three = Strategy::TryCreateBitRateStrategiesForSwitchingBitRateThresholds(
        {500000, 1000000, 2000000}, 1, {Table(60000, 2), Table(960000, 4)}, Logger());
    // An ASSERT, because three[0] is read next and must exist.
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<Strategy>(three[0])->GetBitRateThresholds(),
              (std::map<uint64_t, uint64_t>{{500000, 625000}, {1000000, 1250000}, {2000000, 2500000}}));
    // 1.25 x 500000 = 625000 would reach into the next band, so the limit is 600000 - 1. The last
    // band has no neighbour and gets the full 1.25 x 600000 = 750000.
    EXPECT_EQ(Strategy(std::set<uint64_t>{500000, 600000}, 1, milliseconds(1), 1, Logger()).GetBitRateThresholds(),
              (std::map<uint64_t, uint64_t>{{500000, 599999}, {600000, 750000}}));
    // A single threshold leaves no bands to switch between, so the result is empty although a
    // table is given.
    EXPECT_TRUE(Strategy::TryCreateBitRateStrategiesForSwitchingBitRateThresholds({500000}, 1, {Table(1, 1)}, Logger())
                    .empty());
    try {
        Strategy::TryCreateBitRateStrategiesForSwitchingBitRateThresholds(
            {500000, 1000000}, 1, {{{BitRateStrategyForSwitchingBitRateThresholdsKey::kNumberOfDowngrades, 2ul}}},
            Logger());
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(
            std::string(exception.what()).find("[jump-window] must be in configuration map [number-of-downgrades=2]"),
            std::string::npos)
            << exception.what();
    }
}

TEST(SwitchingThresholdsTest, RepeatedDropsIntoABandHoldTheBitRateToItForAJumpWindow) {
    Strategy strategy({500000, 1000000, 2000000}, 7, milliseconds(60000), 2, Logger());
    constexpr BitRateSource kIn = BitRateSource::AvailableBandwidth;
    constexpr BitRateSource kSwitching = BitRateSource::BitRateThresholdSwitching;
    // 1500000 is above the middle band's limit of 1250000 but below the next threshold, so it
    // still counts as entering that band. The entries at 1000 and 3000 ms reach the required two,
    // and the limit applies. At 63000 ms the first entry is 62000 ms old, yet the limit holds: it
    // lasts a jump window from the latest drop, the end included.
    RunTrace(strategy, {
                           {"first update: no downgrade", 0, 2500000, 2500000, 2500000, kIn},
                           {"drop into the 1 Mbit/s band: one entry", 1000, 1500000, 3000000, 3000000, kIn},
                           {"back up", 2000, 2200000, 3000000, 3000000, kIn},
                           {"second drop: limited to 1.25 Mbit/s", 3000, 1200000, 3000000, 1250000, kSwitching},
                           {"a proposal at the limit keeps its source", 4000, 1250000, 1250000, 1250000, kIn},
                           {"exactly a jump window old: still applies", 63000, 1250000, 3000000, 1250000, kSwitching},
                       });
    // Same strategy as above, now 60001 ms after the drop at 3000 ms.
    RunTrace(strategy, {{"just past the window: lifted", 63001, 1250000, 3000000, 3000000, kIn}});
}

TEST(SwitchingThresholdsTest, DropsThroughBandsAndExpiredEntriesCountAsTheyShould) {
    constexpr BitRateSource kIn = BitRateSource::AvailableBandwidth;
    constexpr BitRateSource kSwitching = BitRateSource::BitRateThresholdSwitching;
    Strategy through({500000, 1000000, 2000000}, 7, milliseconds(60000), 2, Logger());
    // The fall to 100000 gives an entry to both bands it reaches. The next drop to 1500000 adds
    // one to the 1000000 band alone, so its limit of 1250000 applies and not the lowest band's
    // 625000.
    RunTrace(through, {
                          {"top band", 0, 2500000, 9000000, 9000000, kIn},
                          {"to below the lowest: the lowest and the middle band, one entry each", 1, 100000, 9000000,
                           9000000, kIn},
                          {"up again", 2, 2500000, 9000000, 9000000, kIn},
                          {"one band down: the middle band now has two", 3, 1500000, 9000000, 1250000, kSwitching},
                      });
    Strategy expired({500000, 1000000}, 7, milliseconds(60000), 2, Logger());
    // At the second drop the entry from 1000 ms is 60001 ms old and no longer counts, which leaves
    // one entry where two are needed.
    RunTrace(expired, {
                          {"high", 0, 1500000, 9000000, 9000000, kIn},
                          {"drop", 1000, 600000, 9000000, 9000000, kIn},
                          {"up", 2000, 1500000, 9000000, 9000000, kIn},
                          {"the first entry has expired", 61001, 600000, 9000000, 9000000, kIn},
                      });
    Strategy eager({500000, 1000000}, 7, milliseconds(60000), 0, Logger());
    // With 0 drops required, a band without an entry meets the count too. The drop lands in the
    // 500000 band, but the limit is that of the 1000000 band. The first update is no drop and
    // stays unlimited.
    RunTrace(eager, {
                        {"high", 0, 1500000, 9000000, 9000000, kIn},
                        {"any drop: the highest band's limit", 1, 600000, 9000000, 1250000, kSwitching},
                    });
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
