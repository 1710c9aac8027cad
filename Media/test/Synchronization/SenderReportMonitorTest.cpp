/*
 * Feeds sender reports to a SenderReportMonitor and checks how it tells a jump of the sender's NTP
 * clock from a deviation of one stream. `Send` builds a report from the shared fake clock, so RTP
 * time, NTP time and arrival agree unless a jump is added. `Warm` must run first, because a stream
 * without earlier reports has nothing to be compared with. A suspicious report is held back until
 * another recent stream confirms or contradicts it; a confirmed jump becomes an offset that is
 * applied to later reports too.
 */
#include "Media/SenderReportMonitorBuilderFactory.h"

#include "../Filters/FilterTestClock.h"
#include "SynchronizationTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Media/NtpTimeStampConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;
using test::Report;

// 3600 s in microseconds; the expected NTP times below are counted from here.
constexpr int64_t kNtpBase = int64_t{3600} * 1000000;

// Counts instead of just searching, because one sink collects the lines of several cases and a
// test needs the increase.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Streams at 1 MHz (ticks are microseconds) whose NTP time runs in step with their RTP time and the
// clock, until a report's `jump` moves its NTP time forward.
class SenderReportMonitorTest : public testing::Test {
protected:
    // Each call gives a monitor with empty history and offset 0. Every stream shares the 1 MHz
    // resolver, so one tick is one microsecond.
    std::shared_ptr<SenderReportMonitor> MakeMonitor(const std::vector<uint64_t>& ssrcs) {
        auto builder = SenderReportMonitorBuilderFactory(clock_.TimeProvider()).CreateBuilder();
        for (uint64_t ssrc : ssrcs) {
            builder.AddSsrcAndClockRateResolver(pipeline::PayloadIdentifier(ssrc), resolver_);
        }
        return std::make_shared<SenderReportMonitor>(builder.TakeContexts(), clock_.TimeProvider(), logger_);
    }

    // An empty result means that the report was held back or refused. With 2 s elapsed and a jump
    // of 1000000, the report says RTP 3000000 and NTP base + 3000000, which is 1 s more than the
    // RTP time accounts for.
    boost::optional<std::shared_ptr<const ISenderReportInfo>> Send(uint64_t ssrc, int64_t jump, bool* adjusted) {
        const int64_t elapsed = clock_.Now() - start_;
        return monitor_->AdjustNtpIfNecessary(Report(ssrc, 1000000 + elapsed, kNtpBase + elapsed + jump), adjusted);
    }

    // Three in-step reports of each stream, a second apart.
    void Warm(const std::vector<uint64_t>& ssrcs) {
        bool adjusted = false;
        for (int second = 0; second < 3; ++second) {
            for (uint64_t ssrc : ssrcs) {
                ASSERT_TRUE(Send(ssrc, 0, &adjusted));
                EXPECT_FALSE(adjusted);
            }
            // Also runs after the last round, so the caller's next report comes a full second
            // after the newest one here.
            clock_.Advance(microseconds(1000000));
        }
    }

    media::test::FilterTestClock clock_;
    // Read once from `clock_`, which must therefore be declared above it.
    const int64_t start_ = clock_.Now();
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MonitorTest", boost::none, false);
    std::shared_ptr<const ClockRateResolver> resolver_ = std::make_shared<ClockRateResolver>(
        ClockResolverResolutionMissMode::kReturnDefault, 1000000, ClockRateResolver::ClockRates{});
    std::shared_ptr<SenderReportMonitor> monitor_;
};

TEST_F(SenderReportMonitorTest, ClockJumpScenarios) {
    struct Step {
        uint64_t ssrc;
        int64_t advance;  // clock move before the report
        int64_t jump;
        bool returned;
        bool adjusted;
        int64_t offset;  // after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* warning;
    };
    // In the first case the deviations are 1000000 and 1020000 us. Their mean is 1010000, so the
    // offset becomes -1010000 and the second report is returned adjusted. The third report, again
    // 1000000 ahead, is then only 10000 us away from the corrected time; that is under 50 ms, so
    // it passes without a new detection.
    const std::vector<Case> cases = {
        {"both streams confirm: the mean deviation becomes the offset",
         {{1, 0, 1000000, false, false, 0},
          {2, 0, 1020000, true, true, -1010000},
          {1, 1000000, 1000000, true, false, -1010000}},
         nullptr},
        {"the second stream disagrees",
         {{1, 0, 1000000, false, false, 0}, {2, 0, 500000, true, false, 0}},
         "which indicates that the deviation is not due to an NTP clock jump"},
        {"the second stream sees no jump",
         {{1, 0, 1000000, false, false, 0}, {2, 0, 0, true, false, 0}},
         "which indicates that the deviation is not due to an NTP clock jump"},
        // The NTP round trip of the expected time may lose a microsecond, so "just under" is 2 us under.
        {"just under 50 ms starts nothing", {{1, 0, 49998, true, false, 0}, {2, 0, 0, true, false, 0}}, nullptr},
        {"50000 us starts a detection; a confirmed stream waits",
         {{1, 0, 50000, false, false, 0}, {1, 0, 50000, false, false, 0}},
         nullptr},
        {"unconfirmed for over 20 s",
         {{1, 0, 1000000, false, false, 0}, {2, 20500000, 0, true, false, 0}},
         "NTP clock jump detection has taken longer than [20000000us]. Will complete now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new monitor per case, so that no offset or pending detection carries over. The clock
        // and the log do carry over.
        monitor_ = MakeMonitor({1, 2});
        clock_.Advance(microseconds(60000000));
        Warm({1, 2});
        // Lines already logged by earlier cases; two cases expect the same warning, so only the
        // difference counts.
        const size_t warnings = c.warning ? CountLines(log_, c.warning) : 0;
        for (const Step& step : c.steps) {
            clock_.Advance(microseconds(step.advance));
            // Starts as the opposite of the expected value, so a call that leaves the flag
            // unwritten fails the check.
            bool adjusted = !step.adjusted;
            const auto result = Send(step.ssrc, step.jump, &adjusted);
            EXPECT_EQ(static_cast<bool>(result), step.returned) << step.ssrc;
            EXPECT_EQ(adjusted, step.adjusted) << step.ssrc;
            EXPECT_NEAR(monitor_->GetCurrentNtpOffset().count(), step.offset, 1) << step.ssrc;
            if (result) {
                const int64_t elapsed = clock_.Now() - start_;
                // The offset applies to each returned report, not just the one that completed the
                // detection. In the first case's third step this is the jump of 1000000 less
                // 1010000, or 10000 us before the in-step time.
                EXPECT_NEAR(NtpTimeStampConversions::ToMicroseconds((*result)->GetNtpTimeStamp()),
                            kNtpBase + elapsed + step.jump + step.offset, 2);
            }
        }
        if (c.warning) {
            EXPECT_EQ(CountLines(log_, c.warning) - warnings, 1u);
        }
    }
}

TEST_F(SenderReportMonitorTest, SingleStreamCorrectsInTheSameCall) {
    monitor_ = MakeMonitor({1});
    Warm({1});
    bool adjusted = false;
    // 60000 us is above the 50 ms limit, and there is no other stream to wait for, so the
    // detection starts and completes within this call.
    const auto result = Send(1, 60000, &adjusted);
    ASSERT_TRUE(result);
    EXPECT_TRUE(adjusted);
    EXPECT_NEAR(monitor_->GetCurrentNtpOffset().count(), -60000, 1);
    EXPECT_NEAR(NtpTimeStampConversions::ToMicroseconds((*result)->GetNtpTimeStamp()),
                kNtpBase + (clock_.Now() - start_), 2);
    std::ostringstream text;
    text << **result;
    // The corrected report wraps the original one, which stays readable as `Inner`.
    EXPECT_EQ(text.str().rfind("NtpAdjustedSenderReportInfo[Inner=TestSenderReport[Ssrc=1", 0), 0u);
    // A first report of a stream has no history: it passes unchanged while the offset is 0.
    monitor_ = MakeMonitor({5});
    const auto first = Report(5, 1, 2);
    // Compares pointers: the very same report object comes back, not an equal copy.
    EXPECT_EQ(*monitor_->AdjustNtpIfNecessary(first, &adjusted), first);
    EXPECT_FALSE(adjusted);
}

TEST_F(SenderReportMonitorTest, StaleStreamIsLeftOutOfADetection) {
    monitor_ = MakeMonitor({1, 2});
    Warm({1, 2});
    clock_.Advance(microseconds(11000000));
    bool adjusted = false;
    // Stream 2's newest report is 11 s old: stream 1 alone decides, at once.
    ASSERT_TRUE(Send(1, 1000000, &adjusted));
    EXPECT_TRUE(adjusted);
    EXPECT_NEAR(monitor_->GetCurrentNtpOffset().count(), -1000000, 1);
    // While a detection that leaves stream 2 out is pending, its reports are dropped.
    monitor_ = MakeMonitor({1, 2, 3});
    // Stream 2 gets a single report here and is skipped by the second `Warm`. By the time stream 1
    // jumps, that report is 14 s old while those of streams 1 and 3 are 1 s old.
    Warm({1, 3});
    ASSERT_TRUE(Send(2, 0, &adjusted));
    clock_.Advance(microseconds(11000000));
    Warm({1, 3});
    EXPECT_FALSE(Send(1, 1000000, &adjusted));
    EXPECT_FALSE(Send(2, 0, &adjusted));
    // Stream 3 is the one confirmation the pending detection still needs, so its report completes
    // it and comes back corrected.
    ASSERT_TRUE(Send(3, 1000000, &adjusted));
    EXPECT_TRUE(adjusted);
}

TEST_F(SenderReportMonitorTest, UnknownStreamAndRepeatedRegistration) {
    auto builder = SenderReportMonitorBuilderFactory(clock_.TimeProvider()).CreateBuilder();
    // The first registration of an SSRC wins: the printed context has a default rate of 1000000,
    // not the 90000 of the second call.
    builder.AddSsrcAndClockRateResolver(pipeline::PayloadIdentifier(1), resolver_)
        .AddSsrcAndClockRateResolver(
            pipeline::PayloadIdentifier(1),
            std::make_shared<ClockRateResolver>(ClockResolverResolutionMissMode::kReturnDefault, 90000,
                                                ClockRateResolver::ClockRates{}));
    monitor_ = std::make_shared<SenderReportMonitor>(builder.TakeContexts(), clock_.TimeProvider(), logger_);
    std::ostringstream text;
    monitor_->Print(&text);
    EXPECT_EQ(
        text.str(),
        "SenderReportMonitor[Contexts={1=SenderReportMonitorContextEntry[Context=SenderReportMonitorContext[SSRC=1, "
        "RtpClockRateResolver=ClockRateResolver[ProtocolClockRates={}, Default=1000000, "
        "ClockResolverResolutionMissMode=kReturnDefault, LastResolvedProtocol=undefined], "
        "SenderReportHistorySize=0]]}, PendingPotentialNtpClockJumpDetection=N/A, CurrentNtpOffset=0us]");
    // Has to exist before the call that raises the debug assertion it counts.
    tavrin::test::ExpectedDebugAssertions expected;
    bool adjusted = true;
    // The report of a stream that was never registered is refused. `adjusted` starts as true to
    // show that the refusal path clears it.
    EXPECT_FALSE(Send(7, 0, &adjusted));
    EXPECT_FALSE(adjusted);
    EXPECT_EQ(expected.CountContaining(": Received sender report [TestSenderReport[Ssrc=7"), 1u);
    EXPECT_EQ(expected.CountContaining("] with unknown SSRC"), 1u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
