/*
 * Checks with worked numbers how Audio converts between durations, sample counts and byte sizes,
 * and how AudioRtpTimeStampCalculator moves a time stamp. Zero rates, negative durations,
 * protocols without a fixed sample size and underflow are covered too, where the result is checked
 * along with a log text or an exception. Each test keeps ExpectedDebugAssertions alive for its
 * whole length; those that look for log text also lift the throttling of checks and create the
 * capturing sink before the call in question.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioRtpTimeStampCalculator.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace audio {
namespace {

using Duration = Audio::Duration;

// The block is the rate divided by its greatest common divisor with 1000000, the microseconds in a
// second. For 44100 the divisor is 100, giving 441 samples or 10000us; for 48000 it is 8000,
// giving 6 samples or 125us.
TEST(AudioArithmeticTest, MinimumWholeDurationBlocks) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {8000, 1},    {16000, 2},   {24000, 3},   {32000, 4},   {48000, 6}, {96000, 12},
        {11025, 441}, {22050, 441}, {44100, 441}, {88200, 441}, {90000, 9},
    };
    for (const auto& [rate, block] : cases) {
        EXPECT_EQ(Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(Audio::Hertz(rate)), block) << rate;
    }
    tavrin::test::CapturingLogSink log;
    // A zero rate has no such block, so the result is 0 and the log says so.
    EXPECT_EQ(Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(Audio::Hertz(0)), 0u);
    EXPECT_TRUE(log.Contains("Trying to find the LCM of sampleRate [0Hz] and kOneSecondInMediaDuration returned 0"));
}

TEST(AudioArithmeticTest, SamplesAndDurationFromADuration) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    struct Case {
        int64_t duration;
        uint64_t rate;
        uint64_t samples;
        int64_t outputDuration;
        bool reported;
    };
    // Durations are cut down to whole blocks: 23000us at 44100 is about 1014 samples, which hold
    // two blocks of 441, so 882 samples and 20000us come back. If not even one block fits, as with
    // 9999us, the samples are 0, the duration comes back unchanged and the case is reported. A
    // duration of 0 is not reported.
    const std::vector<Case> cases = {
        {0, 48000, 0, 0, false},           {20000, 48000, 960, 20000, false}, {23000, 44100, 882, 20000, false},
        {10000, 44100, 441, 10000, false}, {9999, 44100, 0, 9999, true},      {1, 48000, 0, 1, true},
        {-1, 48000, 0, -1, true},
    };
    for (const auto& c : cases) {
        // A new sink for each case keeps the text of an earlier one from counting.
        tavrin::test::CapturingLogSink log;
        // No case expects 99, so an output that was never written makes the test fail.
        uint64_t samples = 99;
        Duration output(99);
        Audio::GetNumberOfSamplesAndDuration(Duration(c.duration), Audio::Hertz(c.rate), &samples, &output);
        EXPECT_EQ(samples, c.samples) << c.duration << "us at " << c.rate;
        EXPECT_EQ(output.count(), c.outputDuration) << c.duration << "us at " << c.rate;
        EXPECT_EQ(log.Contains("we expect to be able to calculate consistent sampleCount"), c.reported)
            << c.duration << "us at " << c.rate;
    }
    // This conversion only drops the fraction and doesn't round to blocks: 20999us at 48000 is
    // 1007.952 samples, and 1007 is no multiple of 6.
    EXPECT_EQ(Audio::GetNumberOfSamplesPositive(Duration(20999), Audio::Hertz(48000)), 1007u);
}

TEST(AudioArithmeticTest, SamplesAndDurationFromACountAndAZeroRate) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    uint64_t samples = 0;
    Duration output(0);
    // The argument's type selects the overload that starts from a count. Of 1000 samples, 166
    // blocks of 6 make 996, which last 20750us.
    Audio::GetNumberOfSamplesAndDuration(uint64_t{1000}, Audio::Hertz(48000), &samples, &output);
    EXPECT_EQ(samples, 996u);
    EXPECT_EQ(output.count(), 20750);
    // A zero rate applies no blocks and divides nothing by zero.
    EXPECT_NO_THROW(Audio::GetNumberOfSamplesAndDuration(uint64_t{1000}, Audio::Hertz(0), &samples, &output));
    EXPECT_EQ(samples, 1000u);
    // Starting from a duration, a zero rate gives no samples, whereas the count above came back
    // unrounded.
    EXPECT_NO_THROW(Audio::GetNumberOfSamplesAndDuration(Duration(20000), Audio::Hertz(0), &samples, &output));
    EXPECT_EQ(samples, 0u);
}

TEST(AudioArithmeticTest, SampleSizesAndCounts) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    EXPECT_EQ(Audio::GetSampleTypeSizeInBytes(MediaProtocol::kPcmFloatD), 4u);
    EXPECT_EQ(Audio::GetSampleTypeSizeInBytes(MediaProtocol::kPcma), 1u);
    for (const auto protocol : {MediaProtocol::kTelephoneEvent, MediaProtocol::kOpus}) {
        // Reaching ADD_FAILURE means nothing was thrown; the catch then checks that the message
        // names the protocol.
        try {
            Audio::GetSampleTypeSizeInBytes(protocol);
            ADD_FAILURE() << protocol;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what())
                          .find("Cannot determine the size of type [" + test::Printed(protocol) + "]"),
                      std::string::npos);
        }
    }
    tavrin::test::CapturingLogSink log;
    // Two channels of 2-byte samples make 3840 / 4 = 960 samples.
    EXPECT_TRUE(Audio::AssertNumberOfSamples(MediaProtocol::kPcm, 3840, AudioChannels::kStereo, 960));
    // The odd byte is lost in the integer division, so the count still matches.
    EXPECT_TRUE(Audio::AssertNumberOfSamples(MediaProtocol::kPcm, 3841, AudioChannels::kStereo, 960));
    // This has to come before the mismatch below, because the sink keeps what it has captured.
    EXPECT_FALSE(log.Contains("to be consistent"));
    EXPECT_FALSE(Audio::AssertNumberOfSamples(MediaProtocol::kPcm, 3840, AudioChannels::kStereo, 961));
    EXPECT_TRUE(
        log.Contains("Given MediaProtocol[PCM], DataSize[3840], and Channels[kStereo], we expect the "
                     "sampleCount[961] to be consistent. Calculated sample count is [960]"));
    // Without channels the expected count is 0, whatever the data size.
    EXPECT_TRUE(Audio::AssertNumberOfSamples(MediaProtocol::kPcm, 3840, AudioChannels::kNone, 0));
    // The sample size can't be determined for kOpus, so the check throws instead of returning
    // false.
    EXPECT_THROW(Audio::AssertNumberOfSamples(MediaProtocol::kOpus, 10, AudioChannels::kMono, 5),
                 system::TavrinException);
}

// The steps share one calculator, and each expected value up to the second Reset builds on the one
// before.
TEST(AudioRtpTimeStampCalculatorTest, WrapsModulo64BitsAndReportsUnderflow) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink log;
    AudioRtpTimeStampCalculator calculator;
    // 100 - 101 wraps to the largest 64-bit value and is reported; adding 1 then wraps it back to
    // 0.
    calculator.Reset(100).DecrementBy(101);
    EXPECT_EQ(calculator.GetTimeStamp(), UINT64_MAX);
    EXPECT_TRUE(log.Contains("Subtracting [101] from current RTP timestamp [100] which will cause an underflow"));
    EXPECT_EQ(calculator.IncrementBy(1).GetTimeStamp(), 0u);
    // 20000us at 48000 is 960 samples, and taking off 10000us, or 480 samples, leaves 480.
    EXPECT_EQ(calculator.IncrementBy(Duration(20000), Audio::Hertz(48000)).GetTimeStamp(), 960u);
    EXPECT_EQ(calculator.DecrementBy(Duration(10000), Audio::Hertz(48000)).GetTimeStamp(), 480u);
    // A negative duration leaves the time stamp where it was.
    EXPECT_EQ(calculator.IncrementBy(Duration(-5), Audio::Hertz(48000)).GetTimeStamp(), 480u);
    calculator.Reset(10);
    // The difference has no sign: from 10, both 5 and 15 are 5 samples away.
    EXPECT_EQ(calculator.GetDifferenceInNumberOfSamplesFrom(5, Audio::Hertz(48000)), 5u);
    EXPECT_EQ(calculator.GetDifferenceInNumberOfSamplesFrom(15, Audio::Hertz(48000)), 5u);
}

}  // namespace
}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
