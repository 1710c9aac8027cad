/*
 * Sends video and audio payloads, stamped from a clock the test moves by hand, through a filter
 * that reports irregular timing and must pass each payload on unchanged. Findings are observed in
 * two ways: as lines in a capturing log sink and as expected debug assertions. The sink lives as
 * long as the test, so where cases run in a loop the line counts are taken before and after and
 * subtracted. Repeated lines are also throttled by time, which is why several cases first move the
 * clock well ahead. A filter has to be made with Make before Passes is called.
 */
#include "FilterTestClock.h"
#include "PayloadGapAndTimeDifferenceLoggingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using logging::LogLevel;
using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;

// Both identifiers are known to the filter from construction, but only kAudio can have a clock
// rate resolver. Any other identifier counts as discovered later.
constexpr uint64_t kAnnounced = 11;
constexpr uint64_t kAudio = 22;

// Counts lines, not occurrences: a line that contains the text twice adds one.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class PayloadGapAndTimeDifferenceLoggingFilterTest : public testing::Test {
protected:
    std::shared_ptr<PayloadGapAndTimeDifferenceLoggingFilter> Make(LogLevel level = LogLevel::Info,
                                                                   bool withResolver = true) {
        PayloadGapAndTimeDifferenceLoggingFilter::ClockRateResolvers resolvers;
        // Without this entry the map stays empty, which is how the missing resolver is provoked
        // for audio.
        if (withResolver) {
            resolvers.emplace(pipeline::PayloadIdentifier(kAudio),
                              std::make_shared<ClockRateResolver>(
                                  ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert, 48000,
                                  ClockRateResolver::ClockRates{{pipeline::MediaProtocol::kOpus, 48000}}));
        }
        // The thresholds are distinct so that the construction line can show each in its place:
        // 1000 ms between payloads of one stream, 500 ms of latency, 10000 ms between media time
        // and clock, and 100 us for gaps in audio.
        return std::make_shared<PayloadGapAndTimeDifferenceLoggingFilter>(
            clock_.TimeProvider(), logger_,
            std::unordered_set<pipeline::PayloadIdentifier>{pipeline::PayloadIdentifier(kAnnounced),
                                                            pipeline::PayloadIdentifier(kAudio)},
            microseconds(1000000), microseconds(500000), microseconds(10000000), microseconds(100), resolvers, level,
            "archive-in");
    }

    // A payload whose media and local time stamps are now plus the offsets.
    std::shared_ptr<Payload> Video(uint64_t id, int64_t mediaOffset = 0) {
        // The offset moves the media time only. The local time stamp is exactly now, so such a
        // payload has no processing latency.
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(id))
            .WithTimeStamp(microseconds(clock_.Now() + mediaOffset))
            .WithLocalTimeStamp(microseconds(clock_.Now()))
            .BuildPayload();
    }

    std::shared_ptr<Payload> Audio(uint64_t rtp, int64_t mediaTimeStamp, uint64_t sampleRate = 48000,
                                   bool withInfo = true) {
        // The default values agree with each other: 960 samples at 48000 Hz last 20 ms, the
        // duration set below. The duration stays at 20 ms when a test passes another sample rate.
        pipeline::audio::AudioPayloadInfo info;
        info.sampleRate = sampleRate;
        info.samples = 960;
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kAudio))
            .WithRtpTimeStamp(rtp)
            .WithTimeStamp(microseconds(mediaTimeStamp))
            .WithLocalTimeStamp(microseconds(clock_.Now()))
            .WithDuration(microseconds(20000));
        // Leaving the information out gives a payload that calls itself audio but carries no
        // sample rate or sample count.
        if (withInfo) {
            builder.WithPayloadInfo(pipeline::PayloadInfo(info));
        }
        return builder.BuildPayload();
    }

    bool Passes(const std::shared_ptr<Payload>& payload) {
        // Stays false when the filter delivers nothing, and becomes false when it delivers a
        // different object, so one result covers both a drop and a replacement.
        bool passed = false;
        filter_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler(
                                          [&](pipeline::SharedPayloadFlow out) { passed = out == payload; }));
        return passed;
    }

    // Members are destroyed in reverse order, so the filter, declared last, goes before the
    // logger, the sink and the clock.
    test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("GapLoggerTest", boost::none, false);
    std::shared_ptr<PayloadGapAndTimeDifferenceLoggingFilter> filter_;
};

TEST_F(PayloadGapAndTimeDifferenceLoggingFilterTest, FirstPayloadsAndControl) {
    filter_ = Make();
    // The map prints one N/A for each of the two announced identifiers, as neither has had a
    // payload yet.
    EXPECT_EQ(CountLines(log_,
                         "Done constructing [PayloadGapAndTimeDifferenceLoggingFilter[tag=archive-in, "
                         "intraSsrcDelayThreshold=1000ms, latencyThreshold=500ms, "
                         "mediaTimeStampVsSteadyClockThreshold=10000ms, audioDurationGapThreshold=100us, map=N/A, "
                         "N/A]]"),
              1u);
    EXPECT_TRUE(Passes(Video(kAnnounced)));
    EXPECT_EQ(CountLines(log_,
                         "received first payload for this SSRC [11]. Updating SsrcMapEntry from [N/A] to "
                         "[MapEntry[ssrc=11"),
              1u);
    EXPECT_EQ(CountLines(log_, "that was not known at time of pipeline construction"), 0u);
    // 99 is not in the announced set, so it gives two lines: one for being added to the map and
    // one for its first payload. The announced 11 gave only the second kind.
    EXPECT_TRUE(Passes(Video(99)));
    EXPECT_EQ(CountLines(log_,
                         "received payload from SSRC [99] that was not known at time of pipeline construction; "
                         "adding SSRC to map."),
              1u);
    EXPECT_EQ(CountLines(log_, "received first payload for this SSRC [99]"), 1u);
    // A control payload with an unknown identifier would be reported like 99 if it were tracked.
    // It has to pass without leaving any line about 77.
    pipeline::PayloadBuilder builder;
    const auto control = builder.WithMediaType(MediaType::kControl)
                             .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
                             .WithPayloadIdentifier(pipeline::PayloadIdentifier(77))
                             .BuildPayload();
    EXPECT_TRUE(Passes(control));
    EXPECT_EQ(CountLines(log_, "SSRC [77]"), 0u);
}

TEST_F(PayloadGapAndTimeDifferenceLoggingFilterTest, PauseOrderLatencyAndClockFindings) {
    struct Case {
        const char* name;
        int64_t advance;      // clock move between the two payloads
        int64_t mediaOffset;  // of the second payload's media time against the first's
        int64_t localLag;     // how far the second's local time stamp is behind now
        const char* line;
        size_t lines;
        size_t assertions;  // media time going backwards
    };
    // Each limit must be exceeded, not just reached: a pause of 1500 ms is reported and one of
    // exactly 1000 ms is not. Equal media times are in order, while 1 us lower gives both a line
    // and an assertion. A local time stamp 600 ms behind now exceeds the 500 ms latency limit, and
    // a media time 11 s ahead exceeds the 10 s limit against the clock.
    const std::vector<Case> cases = {
        {"pause over the threshold", 1500000, 1500000, 0, "detected a gap of [1500ms] since the last time", 1, 0},
        {"pause at the threshold", 1000000, 1000000, 0, "detected a gap of [", 0, 0},
        {"equal media time", 0, 0, 0, "detected decreasing media timestamps", 0, 0},
        {"media time 1 us lower", 0, -1, 0, "detected decreasing media timestamps. This media timestamp: [", 1, 1},
        {"high latency", 0, 0, 600000, "detected high processing latency of [600ms]", 1, 0},
        {"media time far from the clock", 0, 11000000, 0,
         "large difference between mediaTimeStamp and steady clock of [", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves past the throttling interval, so that a line logged by an earlier case cannot hold
        // back the one expected here.
        clock_.Advance(microseconds(5000000));
        // A new filter has no memory of the stream, so the first payload of a case is not measured
        // against the last one of the case before.
        filter_ = Make();
        // Taken before the clock moves, because the second payload's media time is set relative to
        // the first payload's.
        const int64_t first = clock_.Now();
        ASSERT_TRUE(Passes(Video(kAnnounced)));
        clock_.Advance(microseconds(c.advance));
        // Starts from a complete video payload and overrides just the two time stamps that the
        // case varies.
        pipeline::PayloadBuilder builder(Video(kAnnounced));
        const auto second = builder.WithTimeStamp(microseconds(first + c.mediaOffset))
                                .WithLocalTimeStamp(microseconds(clock_.Now() - c.localLag))
                                .BuildPayload();
        // The sink still holds the lines of earlier cases and of this case's first payload, so
        // only the increase is compared.
        const size_t lines = CountLines(log_, c.line);
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_TRUE(Passes(second));
        EXPECT_EQ(CountLines(log_, c.line) - lines, c.lines);
        EXPECT_EQ(expected.CountContaining("Timestamps for a given SSRC should never go backwards."), c.assertions);
        if (c.assertions > 0) {
            // An absolute count is enough here, as only one case goes backwards and it does so by
            // 1 us.
            EXPECT_EQ(CountLines(log_, "difference: [-1us]"), 1u);
        }
    }
}

TEST_F(PayloadGapAndTimeDifferenceLoggingFilterTest, AudioContinuity) {
    struct Case {
        const char* name;
        uint64_t sampleRate;
        int64_t nextRtp;  // after 1000
        size_t outside;   // "is different from expected by"
        size_t below;     // "cannot be less than"
    };
    // After RTP time 1000 and 960 samples the filter expects 1960. 1959 is within the tolerance of
    // 4 samples but still below, so only the second check fires; 1965 is 5 ticks over and fires
    // only the first. At 44.1 kHz, 960 samples are 960 * 48000 / 44100 = 1044.9 ticks of the 48
    // kHz RTP clock. The fraction has to be dropped, since an expectation of 1045 would make 1044
    // count as short.
    const std::vector<Case> cases = {
        {"continues exactly", 48000, 960, 0, 0},
        {"one tick short, within 4 samples", 48000, 959, 0, 1},
        {"5 ticks on, beyond 4 samples", 48000, 965, 1, 0},
        {"44.1 kHz payload advances 1044 ticks", 44100, 1044, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filter_ = Make();
        const int64_t start = clock_.Now();
        ASSERT_TRUE(Passes(Audio(1000, start, c.sampleRate)));
        // Clock and media time both advance by the 20 ms duration, which leaves the RTP time as
        // the only thing that can be off.
        clock_.Advance(microseconds(20000));
        tavrin::test::ExpectedDebugAssertions expected;
        ASSERT_TRUE(Passes(Audio(1000 + c.nextRtp, start + 20000, c.sampleRate)));
        EXPECT_EQ(expected.CountContaining("RtpTimeStamp is different from expected by ["), c.outside);
        EXPECT_EQ(expected.CountContaining("cannot be less than the prior payload's RtpTimeStamp"), c.below);
    }
    // A gap in the media time beyond 100 us: 3 ms more than the previous payload's duration.
    clock_.Advance(microseconds(3000000));
    filter_ = Make();
    const int64_t start = clock_.Now();
    ASSERT_TRUE(Passes(Audio(0, start)));
    clock_.Advance(microseconds(20000));
    // The RTP time continues exactly at 960, so only the media time shows a gap: it was due at
    // start + 20000 and comes at start + 23000, which is 3000 us late against a limit of 100 us.
    ASSERT_TRUE(Passes(Audio(960, start + 23000)));
    EXPECT_EQ(CountLines(log_, "] in the audio media for this SSRC [22]"), 1u);
}

TEST_F(PayloadGapAndTimeDifferenceLoggingFilterTest, AudioWithoutResolverOrAudioInformation) {
    filter_ = Make(LogLevel::Info, false);
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_TRUE(Passes(Audio(0, clock_.Now())));
    EXPECT_TRUE(Passes(Audio(960, clock_.Now() + 20000)));
    // The missing resolver is reported for each audio payload, not once per stream, and neither
    // payload is held back.
    EXPECT_EQ(expected.CountContaining("AudioClockRateResolver for SSRC [22] is not provided"), 2u);
    // An audio payload whose information is not audio information still passes on, reported.
    EXPECT_TRUE(Passes(Audio(1920, clock_.Now() + 40000, 48000, false)));
    EXPECT_EQ(expected.CountContaining("received an audio payload without audio information"), 1u);
    // The expected times are still zero after three audio payloads, so without a resolver the
    // filter has not derived any expectation from them.
    std::ostringstream text;
    filter_->Print(&text);
    EXPECT_NE(text.str().find("expectedRtpTimeStamp=0, expectedMediaTimeStamp=@0us]"), std::string::npos) << text.str();
}

TEST_F(PayloadGapAndTimeDifferenceLoggingFilterTest, LevelsAndTheSharedLoggerThrottle) {
    struct Case {
        LogLevel level;
        size_t pauses;
    };
    // The level passed to Make governs the pause line: at Trace it does not reach the sink, at
    // Warn it does, and Off does not silence it either. The first-payload line appears once with
    // each of the three.
    for (const Case& c : {Case{LogLevel::Off, 1}, Case{LogLevel::Trace, 0}, Case{LogLevel::Warn, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.level));
        clock_.Advance(microseconds(5000000));
        filter_ = Make(c.level);
        const size_t pauses = CountLines(log_, "since the last time a payload with this SSRC");
        const size_t firsts = CountLines(log_, "received first payload for this SSRC");
        ASSERT_TRUE(Passes(Video(kAnnounced)));
        clock_.Advance(microseconds(1500000));
        ASSERT_TRUE(Passes(Video(kAnnounced)));
        EXPECT_EQ(CountLines(log_, "since the last time a payload with this SSRC") - pauses, c.pauses);
        EXPECT_EQ(CountLines(log_, "received first payload for this SSRC") - firsts, 1u);
    }
    // Two pauses 1 s apart: the second is counted, and the next line after 2 s carries the count.
    clock_.Advance(microseconds(5000000));
    filter_ = Make();
    ASSERT_TRUE(Passes(Video(kAnnounced)));
    // Each pause of 1.1 s is just over the 1 s limit. The one ending at 1.1 s is logged, the one
    // at 2.2 s comes too soon after it and is only counted, and the one at 3.3 s is 2.2 s after
    // the logged line, so it is written and reports one dropped message.
    for (int pause = 0; pause < 2; ++pause) {
        clock_.Advance(microseconds(1100000));
        ASSERT_TRUE(Passes(Video(kAnnounced)));
    }
    clock_.Advance(microseconds(1100000));
    ASSERT_TRUE(Passes(Video(kAnnounced)));
    EXPECT_EQ(CountLines(log_, "] -- dropped [1] such message(s) in the past [2s]"), 1u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
