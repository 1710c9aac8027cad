#include "CommonTest/CapturingLogSink.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrConfigurationBuilder.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <limits>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

std::string DvrConfigurationPrinted(const DvrConfiguration& configuration) {
    std::ostringstream stream;
    configuration.Print(&stream);
    return stream.str();
}

TEST(DvrConfigurationTest, TheDefaultsPrintTheirFields) {
    EXPECT_EQ(
        DvrConfigurationPrinted(*DvrConfiguration::GetDefaultForDvrType(DvrType::live)),
        "DvrConfiguration[minimumChunkRetrievalRateForReady=4, minimumDurationToObserveBeforeReady=4000000us, "
        "maximumDurationToObserveBeforeReady=15000000us, averageBandwidthToReadAheadWindowDuration={25000000us, "
        "30000000us, 35000000us, 40000000us}, seekBandwidthLimitation=1000000, "
        "minimumChunkQueueSizeToTriggerRefetching=20000000us, minimumChunkQueueSizeToContinueRefetching=12000000us, "
        "refetchingEnabled=1, supportPlaybackWhileBackgrounded=1, hardwareAcceleratedDecodingMode=Automatic]");
    EXPECT_EQ(
        DvrConfigurationPrinted(*DvrConfiguration::GetDefaultForDvrType(DvrType::vod)),
        "DvrConfiguration[minimumChunkRetrievalRateForReady=N/A, minimumDurationToObserveBeforeReady=10000000us, "
        "maximumDurationToObserveBeforeReady=10000000us, averageBandwidthToReadAheadWindowDuration={25000000us, "
        "30000000us, 35000000us, 40000000us}, seekBandwidthLimitation=600000, "
        "minimumChunkQueueSizeToTriggerRefetching=20000000us, minimumChunkQueueSizeToContinueRefetching=12000000us, "
        "refetchingEnabled=1, supportPlaybackWhileBackgrounded=1, hardwareAcceleratedDecodingMode=Automatic]");
}

TEST(DvrConfigurationTest, AnUnknownTypeFails) {
    tavrin::test::CapturingLogSink logs;
    try {
        DvrConfiguration::GetDefaultForDvrType(static_cast<DvrType>(2));
        FAIL() << "no failure";
    } catch (const std::exception& exception) {
        const std::string text = exception.what();
        EXPECT_NE(text.find("Unknown DVR type [[Unknown tavrin::media::dvr::DvrType=2]]"), std::string::npos) << text;
    }
    EXPECT_TRUE(logs.Contains("Unknown DVR type ["));
}

TEST(DvrConfigurationTest, ReadAheadLookup) {
    const auto& live = *DvrConfiguration::GetDefaultForDvrType(DvrType::live);
    struct Case {
        boost::optional<uint64_t> bandwidth;
        seconds window;
    };
    for (const Case& c : {Case{0, seconds(25)}, Case{500000, seconds(25)}, Case{500001, seconds(30)},
                          Case{750000, seconds(30)}, Case{1000000, seconds(35)}, Case{1000001, seconds(40)},
                          Case{std::numeric_limits<uint64_t>::max(), seconds(40)}, Case{boost::none, seconds(40)}}) {
        EXPECT_EQ(live.GetReadAheadWindowDuration(c.bandwidth), c.window) << (c.bandwidth ? *c.bandwidth : 0);
    }
}

TEST(DvrConfigurationBuilderTest, OverridesSingleFieldsOfTheBase) {
    const auto& live = DvrConfiguration::GetDefaultForDvrType(DvrType::live);
    const auto same = DvrConfigurationBuilder(live).BuildDvrConfiguration();
    EXPECT_NE(same, live);
    EXPECT_EQ(DvrConfigurationPrinted(*same), DvrConfigurationPrinted(*live));

    DvrConfigurationBuilder builder(live);
    builder.WithSeekBandwidthLimitation(boost::none)
        .WithMinimumChunkRetrievalRateForReady(2.5)
        .WithMinimumChunkRetrievalRateForReady(3.5)
        .WithSupportPlaybackWhileBackgrounded(false)
        .WithHardwareAcceleratedDecodingMode(static_cast<HardwareAcceleratedDecodingMode>(2))
        .WithMinimumChunkQueueSizeToTriggerRefetching(seconds(30))
        .WithRefetchingEnabled(false);
    const auto custom = builder.BuildDvrConfiguration();
    EXPECT_FALSE(custom->seekBandwidthLimitation);
    EXPECT_EQ(custom->minimumChunkRetrievalRateForReady, 3.5);
    EXPECT_FALSE(custom->supportPlaybackWhileBackgrounded);
    EXPECT_FALSE(custom->refetchingEnabled);
    EXPECT_EQ(custom->minimumChunkQueueSizeToTriggerRefetching, seconds(30));
    EXPECT_EQ(custom->minimumChunkQueueSizeToContinueRefetching, seconds(12));
    EXPECT_NE(DvrConfigurationPrinted(*custom).find("hardwareAcceleratedDecodingMode=Off]"), std::string::npos);
    EXPECT_EQ(live->seekBandwidthLimitation, uint64_t(1000000));
    // The builder stays usable.
    EXPECT_EQ(DvrConfigurationPrinted(*builder.BuildDvrConfiguration()), DvrConfigurationPrinted(*custom));
}

TEST(DvrConfigurationBuilderTest, ACustomReadAheadTableReplacesTheBasesAndNeedsTheMaximum) {
    const auto& vod = DvrConfiguration::GetDefaultForDvrType(DvrType::vod);
    const auto onlyMaximum =
        DvrConfigurationBuilder(vod).WithMaximumReadAheadWindowDuration(seconds(50)).BuildDvrConfiguration();
    EXPECT_EQ(onlyMaximum->averageBandwidthToReadAheadWindowDuration.size(), 1u);
    EXPECT_EQ(onlyMaximum->GetReadAheadWindowDuration(uint64_t(1)), seconds(50));
    EXPECT_EQ(onlyMaximum->GetReadAheadWindowDuration(boost::none), seconds(50));

    tavrin::test::CapturingLogSink logs;
    try {
        DvrConfigurationBuilder(vod).WithReadAheadWindowDuration(2000000, seconds(45)).BuildDvrConfiguration();
        FAIL() << "built without the maximum";
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("When customizing read-ahead window durations, then the maximum must be set. Make sure "
                            "you call `WithMaximumReadAheadWindowDuration`"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
