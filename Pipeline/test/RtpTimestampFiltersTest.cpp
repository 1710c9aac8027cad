/*
 * Checks the arithmetic that carries RTP timestamps from one clock rate to another and onto a
 * steady clock. The conversion tests feed numbers straight into the strategies, while the
 * fixture-based tests push payloads through filters and read what a Collector received. The
 * fixture's clock starts at 5,000,000 µs and is advanced in fixed steps, so exact media timestamps
 * can be asserted. Both rebasing tests follow one pattern: a first payload pins RTP time to the
 * clock, a sequence start ends that pin, and the next media payload pins it anew.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/RoundToCount.h"
#include "Pipeline/RtpAtTimeBaseControlPayloadGeneratingFilter.h"
#include "Pipeline/RtpTimestampConversionStrategy.h"
#include "Pipeline/RtpTimestampsRebasingFilter.h"
#include "Pipeline/RtpTimestampsTracker.h"
#include "Pipeline/TrivialRtpTimestampConversionStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::Collector;

// Returns the exception text so that a test can match part of it. When nothing is thrown the
// result is "no failure", which contains none of the expected messages, so the check fails instead
// of passing silently. Exceptions outside the TavrinException family are not caught here.
std::string FailureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no failure";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(RtpTimestampConversionTest, ConvertsWithRoundingHalvesAwayFromZero) {
    auto logger = std::make_shared<logging::Logger>("ConversionTest", boost::none, false);
    // Each entry pairs an output rate with inputs and expected outputs, all converted from 90,000
    // Hz. At 48,000 the factor is 8/15, so 1 gives 0.53 and rounds to 1. At 44,100 it is 49/100,
    // so 1 gives 0.49 and rounds to 0, while 150 gives 73.5 and the half goes up to 74.
    const std::vector<std::pair<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>>> cases = {
        {48000, {{1, 1}, {2, 1}, {15, 8}, {150, 80}, {90000, 48000}}},
        {44100, {{1, 0}, {2, 1}, {150, 74}}},
    };
    for (const auto& [rate, conversions] : cases) {
        // Output units cannot be changed once set, so each rate needs its own strategy.
        RtpTimestampConversionStrategy strategy(90000, logger);
        strategy.SetOutputUnits(rate);
        for (const auto& [input, output] : conversions) {
            EXPECT_EQ(strategy.ConvertInputRtpTimestamp(input), output) << rate << " " << input;
        }
    }
    // Input above the signed range counts as negative: -1 at 8/15 rounds away from zero to -1.
    RtpTimestampConversionStrategy strategy(90000, logger);
    strategy.SetOutputUnits(48000);
    EXPECT_EQ(strategy.ConvertInputRtpTimestamp(UINT64_MAX), UINT64_MAX);
}

TEST(RtpTimestampConversionTest, UnitsAreSetOnceAndCheckedFailuresKeepTheCurrentValue) {
    auto logger = std::make_shared<logging::Logger>("ConversionTest", boost::none, false);
    RtpTimestampConversionStrategy strategy(90000, logger);
    // Converting before the units are set fails, and so does a rate of zero. Neither failure
    // spoils the strategy, which still takes a valid rate afterwards.
    EXPECT_TRUE(Contains(FailureText([&] { strategy.ConvertInputRtpTimestamp(1); }), "Output units must be set first"));
    EXPECT_TRUE(Contains(FailureText([&] { strategy.SetOutputUnits(0); }), "Rtp clock rate cannot be zero"));
    strategy.SetOutputUnits(48000);
    // Repeating the current rate is accepted. A different one throws and leaves 48000 in force,
    // which is why 90000 still converts to 48000 below.
    EXPECT_NO_THROW(strategy.SetOutputUnits(48000));
    EXPECT_TRUE(Contains(FailureText([&] { strategy.SetOutputUnits(44100); }),
                         "Dynamic units change is not supported. Current units are [48000], new units are [44100]"));
    EXPECT_EQ(strategy.ConvertInputRtpTimestamp(90000), 48000u);
    // Increments add output samples to the last converted value: 48000 + 1024 = 49024, then 49024
    // - 24 = 49000.
    EXPECT_EQ(strategy.IncrementInNumberOfSamples(1024), 49024u);
    EXPECT_EQ(strategy.IncrementInNumberOfSamples(-24), 49000u);

    RtpTimestampConversionStrategy overflowing(1, logger);
    overflowing.SetOutputUnits(3);
    // 2^62 times 3 is about 1.38e19, past the signed 64-bit limit of about 9.22e18. The failed
    // conversion leaves the current value alone, so an increment of 0 still reads 0.
    EXPECT_TRUE(Contains(FailureText([&] { overflowing.ConvertInputRtpTimestamp(uint64_t{1} << 62); }),
                         "Overflow when converting RTP timestamp [4611686018427387904] from [1] to [3] units"));
    EXPECT_EQ(overflowing.IncrementInNumberOfSamples(0), 0u);

    TrivialRtpTimestampConversionStrategy trivial;
    EXPECT_EQ(trivial.ConvertInputRtpTimestamp(5), 5u);
    // The trivial strategy keeps the input as its current value and wraps below zero: 5 - 6
    // becomes 2^64 - 1.
    EXPECT_EQ(trivial.IncrementInNumberOfSamples(-6), UINT64_MAX);
}

class RtpTimeBaseTest : public ::testing::Test {
protected:
    // Identifier 5 differs from the 0 used by SequenceStart, so a test can tell which payload an
    // identifier was taken from.
    std::shared_ptr<Payload> Media(MediaType type, uint64_t rtpTimeStamp, uint64_t sequenceNumber = 1) {
        return PayloadBuilder()
            .WithMediaType(type)
            .WithMediaProtocol(type == MediaType::kAudio ? MediaProtocol::kMp4aLatm : MediaProtocol::kH264)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithPayloadIdentifier(PayloadIdentifier(5))
            .BuildPayload();
    }

    std::shared_ptr<Payload> SequenceStart() {
        return controlFactory_->CreatePacket(
            control::ControlPayloadInfo(control::ControlPayloadType::kTimeStampSequenceStart), PayloadIdentifier(0));
    }

    // Members are initialized in declaration order, so the clock has to stay above
    // controlFactory_, which is constructed with it.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RtpTimeBaseTest", boost::none, false);
    std::shared_ptr<ControlPacketFactory> controlFactory_ = std::make_shared<ControlPacketFactory>(
        std::make_shared<memory::BufferFactory>(), std::make_shared<PayloadFactory>(), clock_);
};

TEST_F(RtpTimeBaseTest, GeneratorAnnouncesOncePerSequenceBeforeTheFirstMediaPayload) {
    RtpAtTimeBaseControlPayloadGeneratingFilter filter(controlFactory_, logger_);
    Collector out;
    const auto sink = out.Sink();
    // Media ahead of any sequence start passes through without an announcement.
    filter.ApplyFilter(Media(MediaType::kAudio, 10), sink);
    filter.ApplyFilter(SequenceStart(), sink);
    // A second start while an announcement is still pending does not queue another one; the flag
    // just stays at 1.
    filter.ApplyFilter(SequenceStart(), sink);
    EXPECT_TRUE(Contains(test::Printed(filter), ", createControlPayloadOnNextNonControlPayload=1]"));
    // A control payload passes without using up the pending flag, so the announcement waits for
    // media.
    filter.ApplyFilter(tavrin::pipeline::test::MakeControl(9, control::ControlPayloadType::kPlay), sink);
    filter.ApplyFilter(Media(MediaType::kAudio, 4242), sink);
    filter.ApplyFilter(Media(MediaType::kAudio, 5000), sink);
    // The seven are audio 10, two starts, play, the announcement, audio 4242 and audio 5000. That
    // puts the announcement at index 4, directly before the media payload whose timestamp it
    // carries.
    ASSERT_EQ(out.Received().size(), 7u);
    const auto& announcement = out.Received()[4];
    ASSERT_EQ(announcement->GetMediaType(), MediaType::kControl);
    EXPECT_EQ(announcement->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              control::ControlPayloadType::kRtpAtTimeBase);
    EXPECT_EQ(announcement->GetPayloadInfo().GetControlInfo().GetUint64Value(), 4242u);
    // The identifier comes from the media payload that triggered the announcement, not from the
    // sequence start, which has 0.
    EXPECT_EQ(announcement->GetPayloadIdentifier(), PayloadIdentifier(5));
    EXPECT_EQ(out.Received()[5]->GetRtpTimeStamp(), 4242u);
    EXPECT_TRUE(Contains(test::Printed(filter), ", createControlPayloadOnNextNonControlPayload=0]"));
}

TEST_F(RtpTimeBaseTest, TrackerPinsEachSequenceToTheSteadyClock) {
    tavrin::test::CapturingLogSink log;
    auto tracker = std::make_shared<RtpTimestampsTracker>(std::make_shared<PayloadFactory>(), clock_, 90000, logger_);
    // Each stream has its own filter and duration strategy, but both use one tracker, which puts
    // audio and video on the same time base.
    RtpTimestampsRebasingFilter audio(tracker, std::make_shared<PredecessorBasedPayloadDurationDetectionStrategy>(),
                                      logger_);
    RtpTimestampsRebasingFilter video(tracker, std::make_shared<PredecessorBasedPayloadDurationDetectionStrategy>(),
                                      logger_);
    Collector out;
    struct Step {
        RtpTimestampsRebasingFilter* filter;
        uint64_t rtpTimeStamp;
        int64_t mediaTimeStamp;
        uint64_t outputRtpTimeStamp;
    };
    // The first payload maps 1,000,000,000 to the clock's 5,000,000 µs. The others follow from
    // their tick distance to it, since the clock is not advanced here: 3,000 ticks at 90,000 Hz
    // are 33,333 µs, and 90,000 ticks are one second.
    const std::vector<Step> first = {
        {&audio, 1000000000, 5000000, 1000000000},
        {&video, 1000003000, 5033333, 1000003000},
        {&audio, 1000090000, 6000000, 1000090000},
    };
    for (const auto& step : first) {
        step.filter->ApplyFilter(Media(MediaType::kAudio, step.rtpTimeStamp), out.Sink());
        EXPECT_EQ(out.Received().back()->GetTimeStamp().count(), step.mediaTimeStamp);
        EXPECT_EQ(out.Received().back()->GetRtpTimeStamp(), step.outputRtpTimeStamp);
    }
    // The first sequence keeps its own RTP values, hence an offset of 0 and no log line about
    // setting one.
    EXPECT_EQ(test::Printed(*tracker), "RtpTimestampsTracker[RtpTimeBaseOffset=0]");
    EXPECT_FALSE(log.Contains("RtpTimeBaseOffset is set to"));

    // One sequence start reaches both streams: one reset.
    const auto start = SequenceStart();
    audio.ApplyFilter(start, out.Sink());
    video.ApplyFilter(start, out.Sink());
    // The start payload is forwarded as the same object, not as a copy.
    EXPECT_EQ(out.Received().back(), start);
    clock_->Advance(15s);
    video.ApplyFilter(Media(MediaType::kVideo, 7000), out.Sink());
    EXPECT_EQ(out.Received().back()->GetTimeStamp().count(), 20000000);
    // 15 s after the first pin is 15 * 90,000 = 1,350,000 ticks, so the output continues at
    // 1,000,000,000 + 1,350,000 = 1,001,350,000. Taking away the input of 7,000 gives the offset
    // 1,001,343,000 printed below.
    EXPECT_EQ(out.Received().back()->GetRtpTimeStamp(), 1001350000u);
    EXPECT_EQ(test::Printed(*tracker), "RtpTimestampsTracker[RtpTimeBaseOffset=1001343000]");
    EXPECT_TRUE(log.Contains("RtpTimeBaseOffset is set to [1001343000] based on payload ["));
    // One reference is the local variable, and each of the two filters holds another.
    EXPECT_EQ(tracker.use_count(), 3);
}

TEST_F(RtpTimeBaseTest, SkippingUntilTheExpectedTimeStampPlusTheDetectedDuration) {
    tavrin::test::CapturingLogSink log;
    auto tracker = std::make_shared<RtpTimestampsTracker>(std::make_shared<PayloadFactory>(), clock_, 90000, logger_);
    auto strategy = std::make_shared<PredecessorBasedPayloadDurationDetectionStrategy>();
    RtpTimestampsRebasingFilter filter(tracker, strategy, logger_);
    Collector out;
    // Media time stamps 5,000,000 and 5,020,000 µs: a detected duration of 20,000 µs.
    filter.ApplyFilter(Media(MediaType::kAudio, 900000, 1), out.Sink());
    filter.ApplyFilter(Media(MediaType::kAudio, 901800, 2), out.Sink());
    ASSERT_EQ(strategy->TryGetCurrentlyDetectedPayloadDuration(), Payload::Duration(20000));
    // A new sequence that starts 10 ms after the last payload of the old one.
    filter.ApplyFilter(SequenceStart(), out.Sink());
    // The clock still stands at 5,000,000, so 30 ms puts the new sequence at 5,030,000. The old
    // sequence ended at 5,020,000 with a duration of 20,000, so the next payload is expected at
    // 5,040,000 and this one falls short.
    clock_->Advance(30ms);
    filter.ApplyFilter(Media(MediaType::kAudio, 0, 3), out.Sink());  // 5,030,000: below 5,040,000
    EXPECT_EQ(out.Received().back()->GetTimeStamp().count(), 5030000);
    EXPECT_TRUE(
        log.Contains("because its rebased media timestamp [@5030000us] is less than expectied media "
                     "timestamp [@5040000us]"));
    filter.ApplyFilter(Media(MediaType::kAudio, 1800, 4), out.Sink());  // 5,050,000: ends skipping
    filter.ApplyFilter(Media(MediaType::kAudio, 3600, 5), out.Sink());  // 5,070,000: tracked again
    // Skipping does not stop delivery: the skipped payload still reaches the sink, which makes
    // five media payloads and one sequence start.
    EXPECT_EQ(out.Received().size(), 6u);
    EXPECT_EQ(strategy->TryGetCurrentlyDetectedPayloadDuration(), Payload::Duration(20000));
    const auto lines = log.Lines();
    // Just the payload at 5,030,000 is reported, because 5,050,000 is already past the expected
    // time.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return Contains(line.message, "Skipping payload ["); }),
              1);
}

// The count a time stamp conversion rounds to is the one std::round gives, halves away from zero,
// held within 0 to 2^64 - 1, also where a double's fraction bits run out.
TEST(RoundToCountTest, IsStdRoundHeldWithinTheCountsRange) {
    // 0.49999999999999994 catches an implementation that adds 0.5 and truncates, which would give
    // 1. 4503599627370495.5 is the last half below 2^52, from where doubles have no fraction bits
    // left. The last value is 2^64 - 2048, the largest double below 2^64, so each cast to uint64_t
    // in the loop stays in range.
    const double values[] = {0.0,
                             0.4,
                             0.5,
                             0.49999999999999994,
                             1.5,
                             2.5,
                             3.4999999,
                             1e6 + 0.5,
                             4503599627370495.5,
                             4503599627370496.0,
                             9007199254740993.0,
                             9223372036854774784.0,
                             9223372036854775808.0,
                             18446744073709549568.0};
    for (const double value : values) {
        // Hexfloat shows the exact value, so a failure message tells 0.5 from its nearest
        // neighbour.
        EXPECT_EQ(RoundToCount(value), static_cast<uint64_t>(std::round(value))) << std::hexfloat << value;
    }
    // The inputs below are compared with constants because casting their rounded values to
    // uint64_t would be undefined. 2^64 is the first double above the range and is held at the
    // maximum, -0.5 rounds to -1 and is held at 0, and NaN counts as 0.
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(RoundToCount(18446744073709551616.0), kMax);
    EXPECT_EQ(RoundToCount(1e30), kMax);
    EXPECT_EQ(RoundToCount(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(RoundToCount(-0.5), 0u);
    EXPECT_EQ(RoundToCount(-1e30), 0u);
    EXPECT_EQ(RoundToCount(std::numeric_limits<double>::quiet_NaN()), 0u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
