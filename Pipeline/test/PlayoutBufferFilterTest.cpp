#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/PlayoutBufferFilter.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::MakeControl;
using tavrin::pipeline::test::SharedFlow;
using tavrin::pipeline::test::SharedSink;
using tavrin::test::WaitUntil;

constexpr int64_t kStart = 1000000000;

std::shared_ptr<Payload> MakeMedia(uint64_t sequenceNumber, int64_t localTs, int64_t ts) {
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kVp8)
        .WithSequenceNumber(sequenceNumber)
        .WithLocalTimeStamp(std::chrono::microseconds(localTs))
        .WithTimeStamp(std::chrono::microseconds(ts))
        .WithPayloadIdentifier(PayloadIdentifier(7))
        .BuildPayload();
}

// Payloads reach it from the producer thread and the test thread alike.
class SafeCollector {
public:
    SharedSink Sink() {
        return SharedSink([this](SharedFlow payload) {
            std::lock_guard<std::mutex> lock(mutex_);
            sequenceNumbers_.push_back(payload->GetSequenceNumber());
        });
    }
    std::vector<uint64_t> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sequenceNumbers_;
    }
    size_t Count() const { return Received().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<uint64_t> sequenceNumbers_;
};

class PlayoutBufferFilterTest : public ::testing::Test {
protected:
    std::shared_ptr<PlayoutBufferFilter> Create(int64_t bufferMilliseconds, unsigned long queueSizeMax = 1000) {
        return PlayoutBufferFilter::CreatePlayoutBufferFilter(services_.threadFactory, clock_, logger_,
                                                              bufferMilliseconds, queueSizeMax);
    }
    void AdvanceTo(int64_t microseconds) {
        clock_->Advance(
            std::chrono::microseconds(microseconds - clock_->GetSteadyClockTimePoint().time_since_epoch().count()));
    }
    // Nothing becomes due without the fake clock moving, so "not yet" holds whatever the producer does.
    void ExpectReleasedAt(PlayoutBufferFilter& filter, int64_t dueTime, const std::vector<uint64_t>& expected) {
        ExpectReleasedAt(filter, dueTime, expected, collector_);
    }
    void ExpectReleasedAt(PlayoutBufferFilter& filter, int64_t dueTime, const std::vector<uint64_t>& expected,
                          SafeCollector& collector) {
        const size_t before = collector.Count();
        AdvanceTo(dueTime - 1);
        filter.TryToProduce();
        EXPECT_EQ(collector.Count(), before) << "released before " << dueTime;
        AdvanceTo(dueTime);
        filter.TryToProduce();
        EXPECT_TRUE(WaitUntil([&] { return collector.Received() == expected; })) << "not released at " << dueTime;
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(kStart);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("PlayoutTest", boost::none, false);
    SafeCollector collector_;
};

// The clock of the logging layer's throttles while it lives: an hour passes between any two readings, so
// that no throttled line hides another (all of a logger's throttled lines share one window, and the
// producer thread logs a line at every pass).
class UnthrottledLogging {
public:
    UnthrottledLogging() : previous_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    ~UnthrottledLogging() { logging::Logger::timeProvider_.store(previous_); }

private:
    class LeapingClock : public tavrin::test::SettableTimeProvider {
    public:
        SteadyClockTimePoint GetSteadyClockTimePoint() const override {
            return SteadyClockTimePoint(std::chrono::hours(++readings_));
        }

    private:
        mutable std::atomic<int64_t> readings_{0};
    };

    LeapingClock clock_;
    const environment::ITimeProvider* previous_;
};

TEST_F(PlayoutBufferFilterTest, PlayoutTimeFollowsSmoothedTransitAndClampsDeviation) {
    // Buffer 15 ms (deviation limit 15000 us). The smoothed transit after the second payload is
    // T1 + T2/16 - T1/16, and the deviation that value less T2. A deviation beyond the limit, and only
    // such a one, is clamped and warned about.
    struct Case {
        const char* name;
        int64_t firstTransit;
        int64_t secondTransit;
        int64_t expectedSecondDelay;  // after the second payload's LocalTS
        bool warns;
    };
    const Case cases[] = {
        {"DeviationAtTheLimitIsKept", 16000, 0, 15000 + 15000, false},
        {"DeviationJustBeyondTheLimitIsClamped", 16001, 0, 15000 + 15000, true},  // unclamped 15000 + 15001
        {"DeviationBeyondTheLimitIsClamped", 16016, 0, 15000 + 15000, true},      // unclamped 15000 + 15015
        {"SmallDeviationIsAdded", 1600, 0, 15000 + 1500, false},
        {"NegativeDeviationAtTheLimitIsKept", 0, 16000, 15000 - 15000, false},
        {"NegativeDeviationJustBeyondTheLimitIsClamped", 0, 16001, 15000 - 15000, true},  // unclamped -1
    };
    UnthrottledLogging unthrottled;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::CapturingLogSink log;
        SafeCollector collector;
        auto filter = Create(15);
        const int64_t now = clock_->GetSteadyClockTimePoint().time_since_epoch().count();
        filter->ApplyFilter(MakeMedia(1, now, now - c.firstTransit), collector.Sink());
        ExpectReleasedAt(*filter, now + 15000, {1}, collector);  // the first payload has no deviation
        const int64_t second = now + 20000;
        filter->ApplyFilter(MakeMedia(2, second, second - c.secondTransit), collector.Sink());
        ExpectReleasedAt(*filter, second + c.expectedSecondDelay, {1, 2}, collector);
        EXPECT_EQ(log.Contains("[PlayoutBufferFilter]: High transit deviation."), c.warns);
    }
}

TEST_F(PlayoutBufferFilterTest, LatePayloadPlaysAtItsReceiveTime) {
    auto filter = Create(100);
    const int64_t now = kStart;
    filter->ApplyFilter(MakeMedia(1, now, now), collector_.Sink());
    ExpectReleasedAt(*filter, now + 100000, {1});
    // Arrives 1 s later than its media time says: plays at its own LocalTS.
    const int64_t late = now + 2000000;
    filter->ApplyFilter(MakeMedia(2, late, late - 1000000), collector_.Sink());
    ExpectReleasedAt(*filter, late, {1, 2});
}

TEST_F(PlayoutBufferFilterTest, ReleasesInArrivalOrderAndControlWaitsBehindMedia) {
    auto filter = Create(50);
    filter->ApplyFilter(MakeMedia(1, kStart, kStart), collector_.Sink());
    filter->ApplyFilter(MakeControl(2), collector_.Sink());
    EXPECT_TRUE(collector_.Received().empty());
    ExpectReleasedAt(*filter, kStart + 50000, {1, 2});
    // A control payload at the front leaves with the pass its own arrival makes.
    filter->ApplyFilter(MakeControl(3), collector_.Sink());
    EXPECT_TRUE(WaitUntil([&] { return collector_.Received() == std::vector<uint64_t>{1, 2, 3}; }));
}

TEST_F(PlayoutBufferFilterTest, UnsetTimeStampsNeitherOverflowNorDisturbTheSmoother) {
    auto filter = Create(20);
    // No media time: plain buffering from the receive time.
    filter->ApplyFilter(MakeMedia(1, kStart, Payload::kTimeStampNotSet.count()), collector_.Sink());
    ExpectReleasedAt(*filter, kStart + 20000, {1});
    // The next payload is still the smoother's first: no deviation.
    const int64_t next = kStart + 30000;
    filter->ApplyFilter(MakeMedia(2, next, 5), collector_.Sink());
    ExpectReleasedAt(*filter, next + 20000, {1, 2});
    // No receive time: due at once.
    filter->ApplyFilter(MakeMedia(3, Payload::kTimeStampNotSet.count(), 5), collector_.Sink());
    EXPECT_TRUE(WaitUntil([&] { return collector_.Count() == 3; }));
}

TEST_F(PlayoutBufferFilterTest, QueueIsBoundedByDroppingTheOldest) {
    auto filter = Create(100, 2);
    for (uint64_t sn = 1; sn <= 4; ++sn) {
        filter->ApplyFilter(MakeMedia(sn, kStart, kStart), collector_.Sink());
    }
    EXPECT_EQ(filter->GetDroppedCount(), 2u);
    ExpectReleasedAt(*filter, kStart + 100000, {3, 4});
}

TEST_F(PlayoutBufferFilterTest, ProducerThreadReleasesWithoutFurtherArrivals) {
    auto filter = Create(10);
    filter->ApplyFilter(MakeMedia(1, kStart, kStart), collector_.Sink());
    clock_->Advance(10ms);
    EXPECT_TRUE(WaitUntil([&] { return collector_.Count() == 1; }));
}

TEST_F(PlayoutBufferFilterTest, ThrowingSinkLosesNothingElseAndTheProducerGoesOn) {
    auto filter = Create(10);
    const SharedSink throwing([](SharedFlow) { throw std::runtime_error("sink failed"); });
    filter->ApplyFilter(MakeMedia(1, kStart, kStart), collector_.Sink());
    filter->ApplyFilter(MakeMedia(2, kStart, kStart), throwing);
    filter->ApplyFilter(MakeMedia(3, kStart, kStart), collector_.Sink());
    clock_->Advance(10ms);
    // Whichever thread makes the pass, both good payloads arrive; on this thread the error comes back.
    try {
        filter->TryToProduce();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "sink failed");
    }
    EXPECT_TRUE(WaitUntil([&] { return collector_.Received() == std::vector<uint64_t>{1, 3}; }));
    filter->ApplyFilter(MakeMedia(4, kStart, kStart), collector_.Sink());
    clock_->Advance(10ms);
    EXPECT_TRUE(WaitUntil([&] { return collector_.Count() == 3; }));
}

TEST_F(PlayoutBufferFilterTest, SinkMayFeedTheFilterAgain) {
    auto filter = Create(0);
    std::weak_ptr<PlayoutBufferFilter> weak = filter;
    const SharedSink refeeding([this, weak](SharedFlow payload) {
        if (auto self = weak.lock(); self && payload->GetSequenceNumber() == 1) {
            self->ApplyFilter(MakeControl(2), collector_.Sink());
        }
    });
    filter->ApplyFilter(MakeControl(1), refeeding);
    EXPECT_TRUE(WaitUntil([&] { return collector_.Count() == 1; }));
}

TEST_F(PlayoutBufferFilterTest, LastReferenceDroppedByASinkOnTheProducerThread) {
    auto filter = Create(10);
    std::weak_ptr<PlayoutBufferFilter> weak = filter;
    auto holder = std::make_shared<std::shared_ptr<PlayoutBufferFilter>>(filter);
    filter->ApplyFilter(MakeMedia(1, kStart, kStart), SharedSink([holder](SharedFlow) { holder->reset(); }));
    filter.reset();
    clock_->Advance(10ms);
    // The producer's pass releases the payload and, after it, the filter: no wait on itself.
    EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }, 5s));
}

TEST_F(PlayoutBufferFilterTest, DestroyingEndsTheProducerAndDropsQueuedPayloads) {
    auto filter = Create(1000);
    filter->ApplyFilter(MakeMedia(1, kStart, kStart), collector_.Sink());
    std::ostringstream printed;
    printed << *filter;
    EXPECT_EQ(printed.str(), "PlayoutBufferFilter[bufferDuration=1000000us, queueSizeMax=1000, stopped=0]");
    filter.reset();
    EXPECT_EQ(collector_.Count(), 0u);
}

TEST_F(PlayoutBufferFilterTest, NegativeBufferDurationIsRejected) {
    EXPECT_THROW(Create(-1), system::TavrinException);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
