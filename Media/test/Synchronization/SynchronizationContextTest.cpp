/*
 * Exercises how a SynchronizationContext turns RTP time stamps into playback times. The context
 * needs an anchor, an RTP time that plays at a time base: a first payload gives a temporary one at
 * the current time, while the stream's own sender report together with a master update gives the
 * lasting one. Reports and updates may arrive in either order. `PlaysIn` then reads a playback
 * time relative to the fake clock, and as a side effect feeds the lag statistics and may switch
 * the clock rate. Many cases use the 1 MHz rate, where ticks and microseconds are the same number.
 */
#include "Media/SynchronizationContext.h"

#include "../Filters/FilterTestClock.h"
#include "SynchronizationTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using protocol::sdp::SdpMediaValueType;
using std::chrono::microseconds;
using test::Report;

constexpr uint64_t kSsrc = 1234;
constexpr int64_t kSynchronizationContextNtpBase = int64_t{3600} * 1000000;  // 3600 s after the NTP epoch
// The context computes with 64-bit RTP times, so this is the last value before an overflow.
constexpr uint64_t kMaxRtp = std::numeric_limits<uint64_t>::max();

// Returns a running total for the sink; tests that loop over cases compare it before and after a
// step.
size_t SynchronizationContextCountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class SynchronizationContextTest : public testing::Test {
protected:
    // VP8 and H.264 at 90 kHz, Opus at 48 kHz; the system's own protocol runs at the 1 MHz default,
    // so that its ticks are microseconds.
    std::shared_ptr<SynchronizationContext> MakeContext(uint32_t defaultRate = 1000000) {
        // A protocol missing from this table still gets the default rate, but raises a debug
        // assertion, which the VP9 payloads below rely on.
        auto resolver = std::make_shared<ClockRateResolver>(
            ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert, defaultRate,
            ClockRateResolver::ClockRates{
                {MediaProtocol::kVp8, 90000}, {MediaProtocol::kH264, 90000}, {MediaProtocol::kOpus, 48000}});
        return std::make_shared<SynchronizationContext>(
            pipeline::PayloadIdentifier(kSsrc), resolver, SdpMediaValueType::kVideo,
            std::make_shared<const math::MedianFactory>(), std::make_shared<const math::RollingExtremumFactory>(),
            clock_.TimeProvider(), logger_);
    }

    // The playback time relative to now.
    int64_t PlaysIn(uint64_t rtp, MediaProtocol protocol = MediaProtocol::kVp8) {
        // Goes through the same call as a real payload: it can set the temporary anchor, change
        // the clock rate and add a lag sample, so the order and number of calls matter in the
        // tests.
        return context_->GetPlaybackTimeStamp(rtp, protocol).time_since_epoch().count() - clock_.Now();
    }

    // A master update over a time base at now plus `timeBaseIn`.
    MasterSenderReportUpdate Master(int64_t ntpMicroseconds, uint64_t rtp = 0, int64_t timeBaseIn = 0) {
        // The master's SSRC, 99, differs from the context's own 1234. The time base is a fresh
        // shared object, which a test can move later through the update it kept.
        return MasterSenderReportUpdate{Report(99, rtp, ntpMicroseconds),
                                        std::make_shared<const SynchronizationTimeBase>(clock_.Now() + timeBaseIn)};
    }

    media::test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SyncContextTest", boost::none, false);
    // Stays below `clock_` and `logger_`, because MakeContext uses both and members are
    // initialised in the order of their declaration.
    std::shared_ptr<SynchronizationContext> context_ = MakeContext();
};

TEST_F(SynchronizationContextTest, AnchorsAtTheMasterReportsNtpInstant) {
    struct Case {
        const char* name;
        uint64_t ownRtp;
        int64_t masterAfterOwn;  // microseconds
        uint64_t payloadRtp;
        int64_t playsIn;  // after the time base
        bool underflowOrOverflowLogged;
    };
    // The anchor is the own report's RTP time moved by the NTP distance to the master's report.
    // For 1 s at 90 kHz, 1000 becomes 91000, so payload 91000 plays exactly at the time base. One
    // second back gives 1000 - 90000, which wraps to 2^64 - 89000; payload 1000 is still 90000
    // ticks after it in unsigned arithmetic, and plays 1 s later. Fractions are cut off: one tick
    // is 11.1 us and counts as 11.
    const std::vector<Case> cases = {
        {"master 1 s later", 1000, 1000000, 1000 + 90000, 0, false},
        {"master 1 s later, payload 1 s on", 1000, 1000000, 1000 + 180000, 1000000, false},
        {"same instant", 5000, 0, 5000, 0, false},
        {"master 1 s earlier wraps below zero", 1000, -1000000, 1000, 1000000, false},
        {"master 1 s earlier, payload before the report", 100000, -1000000, 10000, 0, false},
        {"one tick at 90 kHz is 11 us", 1000, 0, 1001, 11, false},
        {"3000 ticks are 33333 us", 1000, 0, 4000, 33333, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context_ = MakeContext(90000);  // the rate before the first payload names a protocol
        const int64_t ownNtp = kSynchronizationContextNtpBase;
        // The own report goes in first, so the master update on the next line can be turned into
        // an anchor at once.
        context_->OnNewSenderReport(Report(kSsrc, c.ownRtp, ownNtp));
        context_->OnMasterSenderReportUpdate(Master(ownNtp + c.masterAfterOwn));
        EXPECT_EQ(PlaysIn(c.payloadRtp), c.playsIn);
    }
}

TEST_F(SynchronizationContextTest, OverflowingAnchorIsReportedAndTheOldOneStays) {
    context_ = MakeContext();
    EXPECT_EQ(PlaysIn(kMaxRtp - 100, MediaProtocol::kTavrin), 0);  // temporary anchor at now
    clock_.Advance(microseconds(1000));
    tavrin::test::ExpectedDebugAssertions expected;
    context_->OnNewSenderReport(Report(kSsrc, kMaxRtp - 10, kSynchronizationContextNtpBase));
    // The master is 20 us later, which is 20 ticks at 1 MHz, but the own report lies only 10 ticks
    // below the 64-bit maximum. The sum does not fit, so this update must not replace the anchor.
    context_->OnMasterSenderReportUpdate(Master(kSynchronizationContextNtpBase + 20));
    EXPECT_EQ(expected.CountContaining("RTP time at timebase has overflowed for SSRC [1234]"), 1u);
    // Still on the temporary anchor, but against the master's time base (now): 100 ticks later
    // plays 100 us after it.
    EXPECT_EQ(PlaysIn(kMaxRtp, MediaProtocol::kTavrin), 100);
}

TEST_F(SynchronizationContextTest, MasterUpdateWithoutOwnReportIsDeferred) {
    // There is no own report yet to translate the master's NTP time into RTP, so the update is
    // kept until one arrives.
    context_->OnMasterSenderReportUpdate(Master(kSynchronizationContextNtpBase + 500000, 0, 7000));
    EXPECT_EQ(SynchronizationContextCountLines(log_, "until it has received a sender report."), 1u);
    EXPECT_FALSE(context_->HasSenderReport());
    // Completes the deferred update: the master is 500000 us later, so the anchor is 1000 + 500000
    // = 501000. It plays at the update's time base, 7000 us from now.
    context_->OnNewSenderReport(Report(kSsrc, 1000, kSynchronizationContextNtpBase));
    EXPECT_TRUE(context_->HasSenderReport());
    EXPECT_EQ(SynchronizationContextCountLines(
                  log_, "]: Calculated RTP timestamp [501000] @ Time Base [SynchronizationTimeBase[@"),
              1u);
    EXPECT_EQ(
        SynchronizationContextCountLines(log_, "RTP adjusted by [N/A], difference to master SR generation [500000us]"),
        1u);
    EXPECT_EQ(PlaysIn(501000, MediaProtocol::kTavrin), 7000);
}

TEST_F(SynchronizationContextTest, ReportOfAnotherStreamIsIgnored) {
    // Collects the debug assertion that the foreign SSRC raises; the report must leave no trace in
    // the context.
    tavrin::test::ExpectedDebugAssertions expected;
    context_->OnNewSenderReport(Report(4321, 1000, kSynchronizationContextNtpBase));
    EXPECT_EQ(expected.CountContaining("Trying to supply invalid sender report with SSRC [4321] to context for [1234]"),
              1u);
    EXPECT_FALSE(context_->HasSenderReport());
}

TEST_F(SynchronizationContextTest, AnchoredContextIgnoresMovesBelowTwentyMilliseconds) {
    struct Case {
        int64_t ntpShift;  // the next own report's NTP instant earlier by this much
        bool applied;
    };
    // The boundary is inclusive and holds in both directions: 19999 us is ignored, 20000 us is
    // applied.
    for (const Case& c : {Case{19999, false}, Case{20000, true}, Case{-20000, true}, Case{-19999, false}}) {
        SCOPED_TRACE(c.ntpShift);
        context_ = MakeContext();
        const auto update = Master(kSynchronizationContextNtpBase);
        context_->OnNewSenderReport(Report(kSsrc, 1000000, kSynchronizationContextNtpBase));
        context_->OnMasterSenderReportUpdate(update);
        const size_t lines = SynchronizationContextCountLines(log_, "Calculated RTP timestamp");
        // Same RTP time, but an NTP time earlier by the shift. The master's instant then lies that
        // many ticks further on, so with a shift of 20000 the anchor goes from 1000000 to 1020000
        // and payload 1000000 plays 20000 us before the time base.
        context_->OnNewSenderReport(Report(kSsrc, 1000000, kSynchronizationContextNtpBase - c.ntpShift));
        EXPECT_EQ(SynchronizationContextCountLines(log_, "Calculated RTP timestamp") - lines, c.applied ? 1u : 0u);
        // When the move is ignored, the old anchor stays in force and the payload still plays at
        // the time base.
        const int64_t expected = c.applied ? -c.ntpShift : 0;
        EXPECT_EQ(PlaysIn(1000000, MediaProtocol::kTavrin), expected);
    }
}

TEST_F(SynchronizationContextTest, FirstPayloadSetsATemporaryTimeBaseUntilReportsArrive) {
    // With neither report present, the first payload is made to play immediately and becomes the
    // temporary anchor.
    EXPECT_EQ(PlaysIn(90000), 0);
    EXPECT_EQ(SynchronizationContextCountLines(log_, "because we do not yet have an SR and master SR Time Base"), 1u);
    clock_.Advance(microseconds(40000));
    // 9000 ticks at 90 kHz are 100 ms after the anchor, of which 40 ms have already gone by.
    EXPECT_EQ(PlaysIn(90000 + 9000), 100000 - 40000);
    // The move to the reports' anchor is applied whatever its size.
    context_->OnNewSenderReport(Report(kSsrc, 90000, kSynchronizationContextNtpBase));
    // Payload 90000 was due 40 ms ago under the temporary anchor and is now due in 5 us, at the
    // update's time base.
    context_->OnMasterSenderReportUpdate(Master(kSynchronizationContextNtpBase, 0, 5));
    EXPECT_EQ(SynchronizationContextCountLines(
                  log_, "is transitioning from a temporary time base to one calculated based on sender reports"),
              1u);
    EXPECT_EQ(PlaysIn(90000), 5);
    std::ostringstream text;
    context_->Print(&text);
    EXPECT_EQ(text.str().rfind("SynchronizationContext[IsTimeBaseTemporary=0, SSRC=1234, MediaType=video", 0), 0u);
}

TEST_F(SynchronizationContextTest, ClockRateFollowsThePayloadProtocol) {
    tavrin::test::ExpectedDebugAssertions expected;
    // Puts the anchor at RTP time 0, where it means the same instant at any clock rate. The later
    // expectations can therefore be worked out from zero: 90 ticks at 90 kHz and 48 ticks at 48
    // kHz are both 1000 us.
    EXPECT_EQ(PlaysIn(0, MediaProtocol::kTavrin), 0);  // the default rate, without asking the table
    EXPECT_EQ(PlaysIn(1000, MediaProtocol::kTavrin), 1000);
    EXPECT_EQ(SynchronizationContextCountLines(log_, "Changed clock rate"), 0u);
    EXPECT_EQ(PlaysIn(90, MediaProtocol::kVp8), 1000);
    EXPECT_EQ(SynchronizationContextCountLines(
                  log_,
                  "Changed clock rate from [1000000] to [90000] due to change in protocol from [Tavrin] to "
                  "[VP8]"),
              1u);
    // The protocol changes but the rate stays at 90 kHz, so the count of logged changes must not
    // grow.
    EXPECT_EQ(PlaysIn(90, MediaProtocol::kH264), 1000);
    EXPECT_EQ(SynchronizationContextCountLines(log_, "Changed clock rate"), 1u);
    // An unknown protocol is reported once and runs at the default; repeating it asks nothing again.
    EXPECT_EQ(PlaysIn(1000, MediaProtocol::kVp9), 1000);
    EXPECT_EQ(PlaysIn(2000, MediaProtocol::kVp9), 2000);
    EXPECT_EQ(expected.CountContaining("Unable to locate clock rate for protocol [VP9]"), 1u);
    EXPECT_EQ(PlaysIn(48, MediaProtocol::kOpus), 1000);
}

TEST_F(SynchronizationContextTest, PlaybackLagNeedsTenRecentSamples) {
    // Starts at a value that the checks on the final result below would refuse.
    microseconds lag(-1);
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kUnavailable);
    // The first sample, with a lag of 0. The loop adds eight more, which makes nine, one short of
    // the ten needed.
    PlaysIn(0, MediaProtocol::kTavrin);
    for (int sample = 1; sample < 9; ++sample) {
        clock_.Advance(microseconds(100000));
        PlaysIn(0, MediaProtocol::kTavrin);  // 100 ms later each time: the lag grows
        EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kInsufficientSamples);
    }
    clock_.Advance(microseconds(100000));
    // The tenth sample, taken 900 ms after the first.
    PlaysIn(0, MediaProtocol::kTavrin);
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kAvailable);
    // Lags 0, 100, ..., 900 ms: the minimum rises by a tenth of its gap per 5 s.
    EXPECT_GT(lag.count(), 0);
    EXPECT_LT(lag.count(), 100000);
    // The lag comes out in whole milliseconds.
    EXPECT_EQ(lag.count() % 1000, 0);
    // The oldest of the ten 5 s old still counts; older, only the newest keeps samples coming.
    clock_.Advance(microseconds(5000000 - 900000));
    // The first sample is now exactly 5 s old and still in the window, which keeps the count at
    // ten.
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kAvailable);
    clock_.Advance(microseconds(1));
    // One microsecond later the first sample drops out and nine remain.
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kInsufficientSamples);
    clock_.Advance(microseconds(900000));
    // Now the newest sample is 5000001 us old as well. An empty window gives a different answer
    // from one with too few samples.
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kUnavailable);
    context_->ResetPlaybackTimeLag();
    EXPECT_EQ(context_->TryGetPlaybackTimeLag(&lag), PlaybackTimeLagResult::kUnavailable);
}

TEST_F(SynchronizationContextTest, ExtrapolatesTheNewestReport) {
    struct Case {
        uint32_t rate;
        int64_t ticks;
        int64_t offset;
    };
    // The offset is the tick distance divided by the rate: 1000 ticks at 48 kHz are 20833.3 us,
    // cut to 20833. A negative distance asks for a time before the report and gives a negative
    // offset.
    for (const Case& c :
         {Case{90000, 0, 0}, Case{90000, 90000, 1000000}, Case{90000, -90000, -1000000}, Case{48000, 1000, 20833}}) {
        SCOPED_TRACE(c.ticks);
        context_ = MakeContext(c.rate);
        const uint64_t own = 1000000;
        // 3600.5 s: seconds 3600 and fraction 2^31.
        context_->OnNewSenderReport(
            std::make_shared<const test::TestSenderReport>(kSsrc, own, (uint64_t{3600} << 32) | (uint64_t{1} << 31)));
        // `own` is unsigned, so adding -90000 wraps around and comes out as 910000, as intended.
        const auto adjusted = context_->CalculateSenderReportInfoAtRtpTimeStamp(own + c.ticks);
        ASSERT_TRUE(adjusted);
        // A cast to a reference throws if the result is of another type, so the test cannot go on
        // with a wrong object.
        const auto& info = dynamic_cast<const SynchronizationContext::AdjustedSenderReportInfo&>(*adjusted);
        EXPECT_EQ(info.GetOffsetToOriginalSenderReport(), c.offset);
        EXPECT_EQ(info.GetRtpTimeStamp(), own + c.ticks);
        EXPECT_EQ(info.GetSsrc(), pipeline::PayloadIdentifier(kSsrc));
        // A shift by whole seconds changes the upper 32 bits alone and leaves the half-second
        // fraction as it was, so an exact comparison is possible. The 20833 us case would bring in
        // rounding and is left out.
        if (c.offset % 1000000 == 0) {
            EXPECT_EQ(info.GetNtpTimeStamp(),
                      (static_cast<uint64_t>(3600 + c.offset / 1000000) << 32) | (uint64_t{1} << 31));
        }
    }
    std::ostringstream text;
    text << *context_->CalculateSenderReportInfoAtRtpTimeStamp(1000000);
    EXPECT_EQ(text.str().rfind("AdjustedSenderReportInfo[Ssrc=1234, RtpTimeStamp=1000000, NtpTimeStamp=", 0), 0u);
    context_ = MakeContext();
    tavrin::test::ExpectedDebugAssertions expected;
    // Without a report there is nothing to extrapolate from: the result is empty and one debug
    // assertion is raised.
    EXPECT_FALSE(context_->CalculateSenderReportInfoAtRtpTimeStamp(1));
    EXPECT_EQ(expected.CountContaining("Trying to calculate adjusted SR from RTP ts for synch context with SSRC [1234] "
                                       "without a sender report"),
              1u);
}

TEST_F(SynchronizationContextTest, NewContextPrintsEmptyStatistics) {
    std::ostringstream text;
    context_->Print(&text);
    // Statistics without samples print as N/A, not as 0, which would look like a measured lag.
    EXPECT_NE(text.str().find("PlaybackTimeLag=(med: N/A, min: N/A, max: N/Ams)"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("NumberOfSampleCollectedInMovingWindow=0, ClockRateResolver=ClockRateResolver["),
              std::string::npos);
    // Compares the end of the text, so this also fixes the missing report as the last item
    // printed.
    EXPECT_EQ(text.str().substr(text.str().size() - std::string("MostRecentSenderReport=NULL]").size()),
              "MostRecentSenderReport=NULL]");
}

TEST_F(SynchronizationContextTest, MovedTimeBaseMovesPlaybackWithoutACall) {
    const auto update = Master(kSynchronizationContextNtpBase);
    context_->OnNewSenderReport(Report(kSsrc, 0, kSynchronizationContextNtpBase));
    context_->OnMasterSenderReportUpdate(update);
    EXPECT_EQ(PlaysIn(9000), 100000);
    // The context shares the time base object with the update instead of keeping its value. Moving
    // it by -20 ms brings the payload forward from 100 ms to 80 ms with no call to the context.
    update.timeBase->MoveBy(-20000);
    EXPECT_EQ(PlaysIn(9000), 80000);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
