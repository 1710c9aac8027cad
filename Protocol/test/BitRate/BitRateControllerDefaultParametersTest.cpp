#include "BitRate/BitRateControllerDefaultParameterSets.h"
#include "BitRate/BitRateControllerDefaultParameters.h"
#include "BitRate/BitRateStrategyParameterText.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace tavrin {
namespace protocol {
namespace bitrate {
namespace {

using std::chrono::milliseconds;
using Policy = BitRateControllerDefaultParameters::LinePolicy;
using Strategy = sdp::SdpXBitRateStrategyType;
using TimeKey = sdp::SdpXBitRateTimeThrottlingType;
using CapacityKey = sdp::SdpXBitRateRealTimeBrCapacityType;

class BitRateControllerDefaultParametersTest : public ::testing::Test {
protected:
    std::shared_ptr<sdp::SdpMedia> Section(const std::string& mediaLines, const std::string& sessionLines = "") {
        static const auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
        static const sdp::SdpObjectFactory factory(
            std::make_shared<const sdp::SdpBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpMediaBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpLineFactory>(),
            std::make_shared<logging::Logger>("BitRateDefaultsTest", boost::none, false));
        const std::string text = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + sessionLines +
                                 "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n" +
                                 mediaLines;
        EXPECT_TRUE(factory.GetStringReaderWriter()->TryFromString(text, &sdp_)) << text;
        return sdp_ == nullptr ? nullptr : sdp_->GetSdpMedias().at(0);
    }

    std::shared_ptr<sdp::Sdp> sdp_;
};

int64_t Ms(const TimeThrottlingParameters& table, TimeKey key) {
    return std::get<milliseconds>(table.at(key)).count();
}

TEST_F(BitRateControllerDefaultParametersTest, TheSectionsLineOverridesTheSessionsAndDefaultsFillTheRest) {
    struct Case {
        const char* name;
        std::string media;
        std::string session;
        int64_t up;
        int64_t down;
        BitRateControllerDefaultParameters::Unparsed unparsed;
    };
    const Case cases[] = {
        {"no line", "", "", 190, 550, {}},
        {"session line only",
         "",
         "a=x-bitrate-strategy:time-throttling min-interval-up=300;min-interval-down=700\r\n",
         300,
         700,
         {}},
        {"media line wins, keys it leaves out keep their defaults",
         "a=x-bitrate-strategy:time-throttling min-interval-up=250\r\n",
         "a=x-bitrate-strategy:time-throttling min-interval-up=300;min-interval-down=700\r\n",
         250,
         550,
         {}},
        {"a unit does not convert",
         "a=x-bitrate-strategy:time-throttling min-interval-up=300ms\r\n",
         "",
         190,
         550,
         {{"min-interval-up", "300ms"}}},
        {"another letter case is known but not looked up",
         "a=x-bitrate-strategy:time-throttling MIN-INTERVAL-UP=5\r\n",
         "",
         190,
         550,
         {}},
        {"unknown keys are reported once, first value",
         "a=x-bitrate-strategy:time-throttling foo=1;foo=2;min-interval-down=-5\r\n",
         "",
         190,
         550,
         {{"foo", "1"}, {"min-interval-down", "-5"}}},
        {"another strategy's line is not read",
         "a=x-bitrate-strategy:increase-throttling min-interval-up=1\r\n",
         "",
         190,
         550,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitRateControllerDefaultParameters parameters(Section(c.media, c.session), Policy::kFirstLine);
        BitRateControllerDefaultParameters::Unparsed unparsed;
        const TimeThrottlingParameters table = parameters.GetDefaultsOrOverrides(
            Strategy::kTimeThrottling, BitRateControllerDefaultParameterSets::MbrTimeThrottling(), &unparsed);
        EXPECT_EQ(Ms(table, TimeKey::kMinIntervalUp), c.up);
        EXPECT_EQ(Ms(table, TimeKey::kMinIntervalDown), c.down);
        EXPECT_EQ(unparsed, c.unparsed);
    }
}

// A value from a peer that the strategies cannot use as it stands keeps the default.
TEST_F(BitRateControllerDefaultParametersTest, RefusesNonFiniteNegativeAndMalformedValues) {
    const BitRateControllerDefaultParameters parameters(
        Section("a=x-bitrate-strategy:real-time-bit-rate-capacity increase-multiplier=nan;"
                "fast-start-increase-multiplier=inf;above-higher-threshold-multiplier=0.8;"
                "initial-sample-count-to-ignore=-1;startup-sample-interval=+30;excessive-startup-multiplier=1e;"
                "initial-target-real-time-rtt=250;normal-operation-real-time-rtt=1.5\r\n"),
        Policy::kLastLine);
    BitRateControllerDefaultParameters::Unparsed unparsed;
    const RealTimeBrCapacityParameters table = parameters.GetDefaultsOrOverrides(
        Strategy::kRealTimeBitRateCapacity, BitRateControllerDefaultParameterSets::RealTimeBrCapacity(), &unparsed);
    EXPECT_EQ(std::get<double>(table.at(CapacityKey::kIncreaseMultiplier)), 1.005);
    EXPECT_EQ(std::get<double>(table.at(CapacityKey::kFastStartIncreaseMultiplier)), 1.05);
    EXPECT_EQ(std::get<double>(table.at(CapacityKey::kAboveHigherThresholdMultiplier)), 0.8);
    EXPECT_EQ(std::get<unsigned long>(table.at(CapacityKey::kInitialSampleCountToIgnore)), 2u);
    EXPECT_EQ(std::get<unsigned long>(table.at(CapacityKey::kStartupSampleInterval)), 30u);
    EXPECT_EQ(std::get<double>(table.at(CapacityKey::kExcessiveStartupMultiplier)), 0.5);
    EXPECT_EQ(std::get<milliseconds>(table.at(CapacityKey::kInitialTargetRealTimeRtt)).count(), 250);
    EXPECT_EQ(std::get<milliseconds>(table.at(CapacityKey::kNormalOperationRealTimeRtt)).count(), 60);
    EXPECT_EQ(unparsed.size(), 5u);
}

TEST_F(BitRateControllerDefaultParametersTest, SwitchingThresholdsTakeOneTablePerCompleteLine) {
    using SwitchingKey = sdp::SdpXBitRateSwitchingThresholdsType;
    const auto& defaults = BitRateControllerDefaultParameterSets::MbrSwitchingThresholds();
    std::vector<BitRateControllerDefaultParameters::Unparsed> unparsed;
    const auto none = BitRateControllerDefaultParameters(Section(""), Policy::kFirstLine)
                          .GetDefaultsOrOverrides(Strategy::kSwitchingBitRateThresholds, defaults, &unparsed);
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(std::get<milliseconds>(none[2].at(SwitchingKey::kJumpWindow)).count(), 1920000);
    EXPECT_EQ(std::get<unsigned long>(none[2].at(SwitchingKey::kNumberOfDowngrades)), 8u);

    // The session's lines, the one without a number of downgrades giving no table.
    const auto tables =
        BitRateControllerDefaultParameters(
            Section(
                "",
                "a=x-bitrate-strategy:switching-bit-rate-thresholds jump-window=1000;number-of-downgrades=3;x=1\r\n"),
            Policy::kFirstLine)
            .GetDefaultsOrOverrides(Strategy::kSwitchingBitRateThresholds, defaults, &unparsed);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(std::get<milliseconds>(tables[0].at(SwitchingKey::kJumpWindow)).count(), 1000);
    EXPECT_EQ(std::get<unsigned long>(tables[0].at(SwitchingKey::kNumberOfDowngrades)), 3u);
    ASSERT_EQ(unparsed.size(), 1u);
    EXPECT_EQ(unparsed[0], (BitRateControllerDefaultParameters::Unparsed{{"x", "1"}}));

    unparsed.clear();
    const auto incomplete =
        BitRateControllerDefaultParameters(
            Section("a=x-bitrate-strategy:switching-bit-rate-thresholds jump-window=1000\r\n"), Policy::kFirstLine)
            .GetDefaultsOrOverrides(Strategy::kSwitchingBitRateThresholds, defaults, &unparsed);
    EXPECT_TRUE(incomplete.empty());
    ASSERT_EQ(unparsed.size(), 1u);
    EXPECT_EQ(unparsed[0], (BitRateControllerDefaultParameters::Unparsed{{"jump-window", "1000"}}));
}

TEST_F(BitRateControllerDefaultParametersTest, TheCommonTableKeepsItsIntervalUnlessALineSetsOne) {
    using AllKey = sdp::SdpXBitRateAllStategiesType;
    BitRateControllerDefaultParameters::Unparsed unparsed;
    const auto table = BitRateControllerDefaultParameters(
                           Section("", "a=x-bitrate-strategy:* record-validity-duration=2500\r\n"), Policy::kLastLine)
                           .GetDefaultsOrOverrides(
                               Strategy::kAll, BitRateControllerDefaultParameterSets::OriginAllStrategies(), &unparsed);
    EXPECT_EQ(std::get<milliseconds>(table.at(AllKey::kRecordValidityDuration)).count(), 2500);
    const auto& interval = std::get<sdp::Interval>(table.at(AllKey::kRttInterval));
    EXPECT_EQ(interval.stdDevMultiple.value_or(0), 3.0);
    EXPECT_EQ(interval.maxInterval.value_or(milliseconds(0)).count(), 750);
    EXPECT_TRUE(unparsed.empty());
}

TEST(BitRateStrategyParameterTextTest, ConvertsOnlyWhatIsUsableAsItStands) {
    struct Case {
        const char* text;
        bool asDouble;
        bool asUnsigned;
        bool asMilliseconds;
        bool asInterval;
    };
    const Case cases[] = {
        {"5", true, true, true, true},           {"+5", true, true, true, false},
        {"-1", true, false, false, false},       {"1.5", true, false, false, false},
        {"1e3", true, false, false, false},      {"1e", false, false, false, false},
        {"nan", false, false, false, false},     {"-inf", false, false, false, false},
        {"1e400", false, false, false, false},   {"", false, false, false, false},
        {"300ms", false, false, false, false},   {"18446744073709551616", true, false, false, false},
        {"0 5 1000", false, false, false, true}, {"0,5,1000", false, false, false, false},
        {"0 nan", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double real = 0;
        unsigned long count = 0;
        milliseconds duration{0};
        sdp::Interval interval;
        EXPECT_EQ(BitRateStrategyParameterText::TryConvert(c.text, &real), c.asDouble);
        EXPECT_EQ(BitRateStrategyParameterText::TryConvert(c.text, &count), c.asUnsigned);
        EXPECT_EQ(BitRateStrategyParameterText::TryConvert(c.text, &duration), c.asMilliseconds);
        EXPECT_EQ(BitRateStrategyParameterText::TryConvert(c.text, &interval), c.asInterval);
    }
}

}  // namespace
}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
