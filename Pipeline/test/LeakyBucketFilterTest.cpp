/*
 * Tests the pacing of media payloads by LeakyBucketFilter: a payload may leave at once, and a
 * backlog is released by timer passes as tokens allow. The fixture drives a settable clock and a
 * manual timer factory together, so passes run on the test's own thread and release times are
 * exact. Send pushes a numbered payload through the filter, and the recording sink notes when it
 * came out in releases_. The tests cover the configured and the measured rate, rejected settings,
 * failing sinks and the filter's destruction.
 */
#include "PipelineTest/TestPayloads.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "LeakyBucketFilter.h"
#include "Pipeline/PayloadContainer.h"

#include <limits>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;

class LeakyBucketFilterTest : public ::testing::Test {
protected:
    // An empty optional leaves that setting unset. The tests below then see 5000 us for the
    // interval, and 2000 payloads per second until a rate has been measured.
    std::shared_ptr<LeakyBucketFilter> Create(std::optional<std::chrono::milliseconds> interval,
                                              std::optional<uint64_t> count) {
        LeakyBucketOptions options;
        options.forcedEmissionInterval = interval;
        options.forcedEmissionCount = count;
        return LeakyBucketFilter::CreateLeakyBucketFilter(clock_, timers_, logger_, options);
    }

    // Moves the clock and the timers together; due timers run passes on this thread.
    void Advance(std::chrono::microseconds step) {
        // Goes in slices of at most 1 ms, so a release by a timer is recorded at its own time and
        // not at the end of a long step. The clock moves before the timers, because a pass that
        // runs inside AdvanceBy reads the clock.
        for (auto done = 0us; done < step; done += 1ms) {
            const auto slice = std::min<std::chrono::microseconds>(1ms, step - done);
            clock_->Advance(slice);
            timers_->AdvanceBy(slice);
        }
    }

    int64_t Elapsed() const { return (clock_->GetSteadyClockTimePoint() - start_).count(); }

    // Records, per sequence number, the time (µs since the start) its container reached the sink.
    ContainerSinkHandler RecordingSink() {
        // The handler captures the fixture, so it may be kept by the filter until a later pass. A
        // sequence number sent twice would overwrite its first time, so tests use distinct
        // numbers.
        return ContainerSinkHandler(
            [this](ContainerFlow container) { releases_[container.payload->GetSequenceNumber()] = Elapsed(); });
    }

    void Send(const std::shared_ptr<LeakyBucketFilter>& filter, uint64_t sequenceNumber) {
        filter->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(sequenceNumber)), RecordingSink());
    }

    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("LeakyBucketTest", boost::none, false);
    // Initialized from clock_, so it must be declared after it.
    environment::ITimeProvider::SteadyClockTimePoint start_ = clock_->GetSteadyClockTimePoint();
    std::map<uint64_t, int64_t> releases_;
};

TEST_F(LeakyBucketFilterTest, ReleaseTimesAtOnePayloadPerInterval) {
    // One payload per 5 ms (200 per second, a burst of 4): the first leaves at once, the backlog one per
    // pass, until the age rule lets the last two go together at 20 ms.
    auto filter = Create(5ms, 1);
    for (uint64_t sn = 0; sn < 6; ++sn) {
        Send(filter, sn);
    }
    Advance(30ms);
    const std::map<uint64_t, int64_t> expected = {{0, 0}, {1, 5000}, {2, 10000}, {3, 15000}, {4, 20000}, {5, 20000}};
    EXPECT_EQ(releases_, expected);
    // Six payloads and several passes still use a single timer, created with the emission interval
    // as its period.
    EXPECT_EQ(timers_->GetCreatedTimers(),
              (std::vector<std::pair<std::chrono::microseconds, std::string>>{{5000us, "LeakyBucketFilter::timer_"}}));
}

// 2000 per second over a 5 ms pass gives 10 tokens. With 100 payloads waiting, another quarter of
// the backlog, 25, goes out as well. With payload 0, which left at once, that makes 36, and the
// highest number released is 35, so order is kept.
TEST_F(LeakyBucketFilterTest, BacklogDrainsAQuarterBeyondTheTokens) {
    auto filter = Create(std::nullopt, 10);  // 2000 per second
    Send(filter, 0);
    for (uint64_t sn = 1; sn <= 100; ++sn) {
        Send(filter, sn);
    }
    EXPECT_EQ(releases_.size(), 1u);
    Advance(5ms);
    EXPECT_EQ(releases_.size(), 36u);  // 10 tokens and 25 more
    EXPECT_EQ(releases_.rbegin()->first, 35u);
    Advance(100ms);
    EXPECT_EQ(releases_.size(), 101u);
}

// Payload 1 is still waiting for the next pass when control payload 2 arrives, yet 2 is delivered
// at time 0: control payloads overtake queued media and need no timer.
TEST_F(LeakyBucketFilterTest, ControlPayloadsPassWhileMediaWaits) {
    auto filter = Create(5ms, 1);
    Send(filter, 0);
    Send(filter, 1);
    filter->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeControl(2)), RecordingSink());
    EXPECT_EQ(releases_, (std::map<uint64_t, int64_t>{{0, 0}, {2, 0}}));
}

// The measured 20 per second plus 10% headroom is 22 per second, or 0.11 tokens per 5 ms. A whole
// token takes about 45 ms to gather, so payload 101 has to leave later than 5 ms and no later than
// 50 ms after the burst.
TEST_F(LeakyBucketFilterTest, AtALowMeasuredRateABurstWaitsForWholeTokens) {
    auto filter = Create(std::nullopt, std::nullopt);
    for (uint64_t sn = 0; sn < 20; ++sn) {  // 20 per second: about 0.11 tokens per 5 ms pass
        Send(filter, sn);
        Advance(50ms);
    }
    const int64_t burstAt = Elapsed();
    Send(filter, 100);
    Send(filter, 101);
    EXPECT_EQ(releases_.at(100), burstAt);
    Advance(5ms);
    EXPECT_EQ(releases_.count(101), 0u) << "a timeout with less than a whole token releases nothing";
    Advance(60ms);
    ASSERT_EQ(releases_.count(101), 1u);
    EXPECT_GT(releases_.at(101) - burstAt, 5000);
    EXPECT_LE(releases_.at(101) - burstAt, 50000);
}

// At 200 per second, 10 s of idling would be worth 2000 tokens. If they were kept, payloads 2 and
// 3 would leave with payload 1; instead they wait, and the next pass releases just one of them.
TEST_F(LeakyBucketFilterTest, LongIdleDoesNotBankTokens) {
    auto filter = Create(5ms, 1);
    Send(filter, 0);
    Advance(10s);
    for (uint64_t sn = 1; sn <= 3; ++sn) {
        Send(filter, sn);
    }
    // The first payload's pass finds a single entry; the tokens of the idle time are gone after it.
    EXPECT_EQ(releases_.size(), 2u);
    Advance(5ms);
    EXPECT_EQ(releases_.size(), 3u);
}

TEST_F(LeakyBucketFilterTest, LongEmissionIntervalPacesWithoutDividingByZero) {
    auto filter = Create(50ms, 5);  // 100 per second, passes every 50 ms
    for (uint64_t sn = 0; sn < 20; ++sn) {
        Send(filter, sn);
    }
    EXPECT_EQ(releases_.size(), 1u);
    Advance(50ms);
    // A pass every 50 ms at 100 per second is worth 5 tokens, so at least 5 payloads join the
    // first. The lower bound leaves room for the extra share a backlog gets.
    EXPECT_GE(releases_.size(), 6u);
    Advance(200ms);
    EXPECT_EQ(releases_.size(), 20u);
}

// A zero count or interval falls back to the default and leaves the other setting alone: with an
// interval of 0 the count stays 10 over 5000 us. The line about the input parameters still shows
// the values as they were passed in.
TEST_F(LeakyBucketFilterTest, ZeroSettingsAreRejectedWithALogLineAndMediaFlows) {
    // The capture has to exist before the filter is created, since the rejection is logged during
    // creation.
    tavrin::test::CapturingLogSink log;
    auto zeroCount = Create(std::nullopt, 0);
    EXPECT_TRUE(log.Contains("rejecting forcedEmissionCount [0]"));
    EXPECT_NE(test::Printed(*zeroCount).find("forcedEmissionCount=N/A, pps=2000"), std::string::npos);
    Send(zeroCount, 1);
    Send(zeroCount, 2);
    Advance(5ms);
    EXPECT_EQ(releases_.size(), 2u);

    auto zeroInterval = Create(0ms, 10);
    EXPECT_TRUE(log.Contains("rejecting forcedEmissionInterval [0ms]"));
    EXPECT_NE(test::Printed(*zeroInterval).find("emissionInterval=5000us, forcedEmissionCount=10"), std::string::npos);
    EXPECT_TRUE(
        log.Contains("created with input parameters: forcedEmissionInterval: [0ms], forcedEmissionCount: [10]"));
}

// The interval comes from the description or the environment: one too large to convert to microseconds
// is refused like zero, and the largest accepted one paces as set.
TEST_F(LeakyBucketFilterTest, IntervalsAboveTheMaximumAreRejectedLikeZero) {
    tavrin::test::CapturingLogSink log;
    const int64_t maximum =
        std::chrono::duration_cast<std::chrono::milliseconds>(LeakyBucketFilter::kMaximumEmissionInterval).count();
    // The first two values overflow int64_t when multiplied by 1000 to get microseconds. The third
    // is just one millisecond above the limit and checks the comparison itself.
    for (const int64_t milliseconds :
         {std::numeric_limits<int64_t>::max() / 10, std::numeric_limits<int64_t>::max(), maximum + 1}) {
        SCOPED_TRACE(milliseconds);
        auto filter = Create(std::chrono::milliseconds(milliseconds), 10);
        EXPECT_TRUE(log.Contains("rejecting forcedEmissionInterval [" + std::to_string(milliseconds) + "ms]"));
        EXPECT_NE(test::Printed(*filter).find("emissionInterval=5000us, forcedEmissionCount=10, pps=2000"),
                  std::string::npos)
            << test::Printed(*filter);
    }

    // The limit itself is accepted: no rejection is logged, and the printed interval is the
    // maximum in microseconds. The second payload then waits for the whole interval.
    auto largest = Create(std::chrono::milliseconds(maximum), 1);
    EXPECT_FALSE(log.Contains("rejecting forcedEmissionInterval [" + std::to_string(maximum) + "ms]"));
    EXPECT_NE(test::Printed(*largest).find("emissionInterval=" + std::to_string(maximum * 1000) + "us"),
              std::string::npos)
        << test::Printed(*largest);
    Send(largest, 0);
    Send(largest, 1);
    EXPECT_EQ(releases_.size(), 1u);
    Advance(std::chrono::milliseconds(maximum));
    EXPECT_EQ(releases_.size(), 2u);
}

TEST_F(LeakyBucketFilterTest, ThrowingSinkLosesNoOtherReleasedPayload) {
    tavrin::test::CapturingLogSink log;
    auto filter = Create(5ms, 10);
    const ContainerSinkHandler throwing([](ContainerFlow) { throw std::runtime_error("socket closed"); });
    // Released at once by ApplyFilter: the error reaches the caller.
    EXPECT_THROW(filter->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(0)), throwing),
                 std::runtime_error);
    // Payload 0 has already gone through, so this one is queued and its sink does not run yet;
    // that is why no exception is expected here. It fails in the same pass that delivers 2 and 3.
    filter->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(1)), throwing);
    Send(filter, 2);
    Send(filter, 3);
    // Released by the timer: logged, and the rest of the pass still goes out.
    Advance(5ms);
    EXPECT_EQ(releases_, (std::map<uint64_t, int64_t>{{2, 5000}, {3, 5000}}));
    EXPECT_TRUE(log.Contains("a sink failed: socket closed"));
}

// Until the first measurement is complete the filter paces at 2000 per second. Payload 50 arrives
// at 500 ms and completes it: 51 / 0.5 s = 102, times 1.1 = 112.2.
TEST_F(LeakyBucketFilterTest, MeasuredRateFollowsTheStream) {
    auto filter = Create(std::nullopt, std::nullopt);
    EXPECT_NE(test::Printed(*filter).find("pps=2000, ppsMonitorsInitialized=0]"), std::string::npos);
    for (uint64_t sn = 0; sn <= 50; ++sn) {
        Send(filter, sn);
        Advance(10ms);
    }
    // 51 payloads in the first 500 ms: 102 per second, with 10% headroom.
    EXPECT_NE(test::Printed(*filter).find("pps=112.2, ppsMonitorsInitialized=1]"), std::string::npos)
        << test::Printed(*filter);
    EXPECT_EQ(releases_.size(), 51u);
}

TEST_F(LeakyBucketFilterTest, ReleasedFilterIgnoresLateTimeouts) {
    auto filter = Create(5ms, 1);
    Send(filter, 0);
    Send(filter, 1);
    // Drops the test's reference while payload 1 is still queued. Advancing past the next pass
    // must not deliver it.
    filter.reset();
    Advance(10ms);
    EXPECT_EQ(releases_.size(), 1u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
