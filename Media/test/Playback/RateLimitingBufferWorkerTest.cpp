/*
 * Checks a worker that releases payloads at the pace of their media timestamps, measured from a
 * time base that ties a media time to a clock time. The stop condition turns each finished wait
 * into a clock step, so left_ holds exact release times. The cases cover what sets a new time
 * base: the first payload, a post-roll marker, an explicit request, or a long pause when periodic
 * rebasing is on. Each test calls Make first, since worker_ starts out empty.
 */
#include "RateLimitingBufferWorker.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::ExtendedMediaMarker;
using std::chrono::microseconds;
using tavrin::threading::WaitForStopEndedReason;

// Waits run out and move the clock, unless the test says otherwise.
class ClockedStopCondition final : public tavrin::threading::IStopConditionVariable {
public:
    explicit ClockedStopCondition(test::FilterTestClock* clock) : clock_(clock) {}
    // A scripted result serves a single wait and leaves the clock alone; after it, waits time out
    // again.
    WaitForStopEndedReason WaitForStop(const microseconds& duration) override {
        waits.push_back(duration.count());
        if (next != WaitForStopEndedReason::TimedOut) {
            const auto result = next;
            next = WaitForStopEndedReason::TimedOut;
            return result;
        }
        clock_->Advance(duration);
        return WaitForStopEndedReason::TimedOut;
    }
    void UnblockWaitingThreads() override {}

    std::vector<int64_t> waits;
    // TimedOut doubles as the sign that nothing is scripted.
    WaitForStopEndedReason next = WaitForStopEndedReason::TimedOut;

private:
    test::FilterTestClock* const clock_;
};

class RateLimitingBufferWorkerTest : public testing::Test {
protected:
    // Replaces the worker and its condition, but the clock and left_ carry on from before.
    void Make(bool periodic) {
        worker_ = std::make_shared<RateLimitingBufferWorker>(
            clock_.TimeProvider(), std::make_shared<logging::Logger>("RateTest", boost::none, false), periodic);
        stop_ = std::make_shared<ClockedStopCondition>(&clock_);
        worker_->SetStoppedConditionVariable(stop_);
    }

    // A payload whose media time is `ts` microseconds after the test's start.
    void Process(int64_t ts, ExtendedMediaMarker marker = ExtendedMediaMarker::kNone,
                 pipeline::MediaType type = pipeline::MediaType::kVideo) {
        pipeline::PayloadBuilder builder;
        const auto payload = builder.WithMediaType(type)
                                 .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
                                 .WithTimeStamp(microseconds(start_ + ts))
                                 .WithExtendedMarker(marker)
                                 .BuildPayload();
        // The sink notes the time alone, so a discarded payload shows as a missing entry in left_.
        worker_->ProcessIncomingPayload(
            payload, [this](const std::shared_ptr<pipeline::Payload>&) { left_.push_back(clock_.Now() - start_); });
    }

    test::FilterTestClock clock_;
    const int64_t start_ = clock_.Now();
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<RateLimitingBufferWorker> worker_;
    std::shared_ptr<ClockedStopCondition> stop_;
    std::vector<int64_t> left_;
};

TEST_F(RateLimitingBufferWorkerTest, ReleasesAtTheMediaPace) {
    Make(true);
    // Arriving together: the first rebases, the others follow 40 ms apart.
    Process(0);
    Process(40000);
    Process(80000);
    EXPECT_EQ(left_, (std::vector<int64_t>{0, 40000, 80000}));
    // A post-roll payload far in the media timeline leaves at once and becomes the time base.
    Process(900000, ExtendedMediaMarker::kPostRoll);
    // The post-roll payload tied media time 900000 to clock time 80000, so this one is due 20000
    // later, at 100000.
    Process(920000);
    EXPECT_EQ(left_, (std::vector<int64_t>{0, 40000, 80000, 80000, 100000}));
    // Late: a zero wait.
    clock_.Advance(microseconds(500000));
    // The clock stands at 600000 while this payload was due at 110000. The worker asks for a wait
    // of zero, not of -490000.
    Process(930000);
    EXPECT_EQ(stop_->waits.back(), 0);
}

TEST_F(RateLimitingBufferWorkerTest, PeriodicRebasingAfterMoreThanASecond) {
    struct Case {
        bool periodic;
        int64_t pause;
        bool rebased;
    };
    // The pause must exceed one second: 1000000 keeps the time base, 1000001 replaces it, and
    // without the periodic flag neither length would.
    for (const Case& c : {Case{true, 1000000, false}, Case{true, 1000001, true}, Case{false, 1000001, false}}) {
        SCOPED_TRACE(testing::Message() << c.periodic << " " << c.pause);
        Make(c.periodic);
        worker_->RebaseOnNextPayload();
        Process(0);
        const int64_t firstLeft = clock_.Now();
        clock_.Advance(microseconds(c.pause));
        // Leaves the second payload's wait at the front of the list, where the checks below read
        // it.
        stop_->waits.clear();
        // Media 10 s on: a rebase sends it at once, otherwise it waits for its place.
        Process(10000000);
        EXPECT_EQ(stop_->waits.front() == 0, c.rebased);
        if (!c.rebased) {
            // firstLeft cancels out, leaving 10 s minus the pause: 9000000 for the first row and
            // 8999999 for the last.
            EXPECT_EQ(stop_->waits.front(), 10000000 - (firstLeft + c.pause - firstLeft));
        }
    }
}

TEST_F(RateLimitingBufferWorkerTest, RebaseRequestWaitsForAMediaPayload) {
    Make(false);
    worker_->RebaseOnNextPayload();
    EXPECT_TRUE(log_.Contains("rebaseOnNextPayload=1]]: Will rebase timebase on next payload"));
    // The control payload leaves without a wait and without using up the request. The single zero
    // wait below belongs to the media payload after it, which does rebase.
    Process(5000000, ExtendedMediaMarker::kNone, pipeline::MediaType::kControl);
    Process(5000000);
    EXPECT_EQ(stop_->waits, (std::vector<int64_t>{0}));
    EXPECT_EQ(left_.size(), 2u);
    // Stopping while waiting discards; an unblocked wait sends early.
    stop_->next = WaitForStopEndedReason::StopRequested;
    // Due 40 ms after the new base, so the worker has to wait and meets the scripted stop.
    Process(5040000);
    EXPECT_EQ(left_.size(), 2u);
    stop_->next = WaitForStopEndedReason::Unblocked;
    Process(5080000);
    EXPECT_EQ(left_.size(), 3u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
