/*
 * Drives a playback buffer worker by hand, on a test clock and a scripted stop condition, so that
 * waits, releases, drops and log lines can be checked to the microsecond. Buffer plays the
 * producer's side and asks whether a message may be queued; Process plays the consumer's side,
 * where the worker waits for the playback time and hands the payload to a sink that records its
 * name and release time. No queue sits between the two, so a test must itself make the calls and
 * removal notices that a queue would make. The last test puts the worker behind a real thread
 * filter and the steady clock instead.
 */
#include "PlaybackBufferWorker.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Environment/TimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::threading::ProducerConsumerThreadFilterMessage;
using std::chrono::microseconds;
using tavrin::threading::WaitForStopEndedReason;

// The consumer thread's stop condition, played by the test: a wait that is not unblocked or stopped
// runs out, and moves the clock by its duration.
class ScriptedStopCondition final : public tavrin::threading::IStopConditionVariable {
public:
    explicit ScriptedStopCondition(test::FilterTestClock* clock) : clock_(clock) {}

    // The order of the checks matters. The hook runs before the flags are read, so a stop or an
    // unblock that it causes decides the outcome of this same wait. A stop outranks an unblock,
    // and the clock moves just when the wait times out.
    WaitForStopEndedReason WaitForStop(const microseconds& duration) override {
        waits.push_back(duration.count());
        if (duringNextWait) {
            // Moved out and cleared before the call, so that the hook serves one wait and can set
            // a new hook for the next one without having it wiped.
            auto action = std::move(duringNextWait);
            duringNextWait = nullptr;
            action();
        }
        if (stopped) {
            return WaitForStopEndedReason::StopRequested;
        }
        if (unblocked) {
            // One unblock ends one wait; the wait that the worker starts next can run to its end.
            // The stopped flag, by contrast, stays set.
            unblocked = false;
            return WaitForStopEndedReason::Unblocked;
        }
        // A late payload asks for a negative wait, such as -3000, which must not turn the clock
        // back.
        if (duration.count() > 0) {
            clock_->Advance(duration);
        }
        return WaitForStopEndedReason::TimedOut;
    }
    // The request is remembered even when no wait is in progress, so the next wait then ends at
    // once.
    void UnblockWaitingThreads() override { unblocked = true; }

    std::vector<int64_t> waits;
    std::function<void()> duringNextWait;
    bool unblocked = false;
    bool stopped = false;

private:
    test::FilterTestClock* const clock_;
};

// Counts lines that contain the text, not occurrences: a line with the text twice adds one.
size_t PlaybackBufferWorkerCountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class PlaybackBufferWorkerTest : public testing::Test {
protected:
    // A payload that plays `playsIn` microseconds from now; its sequence number names it.
    std::shared_ptr<Payload> At(int64_t playsIn, uint64_t name, MediaType type = MediaType::kVideo) {
        pipeline::PayloadBuilder builder;
        // The offset counts from start_, the clock's reading when the fixture was built. Once the
        // clock has moved, a caller that wants a time relative to the present adds clock_.Now() -
        // start_.
        return builder.WithMediaType(type)
            .WithMediaProtocol(type == MediaType::kControl ? pipeline::MediaProtocol::kTavrin
                                                           : pipeline::MediaProtocol::kVp8)
            .WithSequenceNumber(name)
            .WithTimeStamp(microseconds(start_ + playsIn))
            .BuildPayload();
    }

    // Asks for the worker's verdict and stores nothing; a payload accepted here reaches the
    // consumer's side when the test passes an equal one to Process.
    bool Buffer(const std::shared_ptr<Payload>& payload) {
        ProducerConsumerThreadFilterMessage message{
            pipeline::PayloadWithSinkFactory().CreatePayloadWithSink(payload, Sink()), nullptr};
        return worker_->CanBufferMessage(message, &reason_);
    }

    // Runs on the test's own thread, so by the time it returns the payload has been released or
    // dropped.
    void Process(const std::shared_ptr<Payload>& payload) { worker_->ProcessIncomingPayload(payload, Sink()); }

    // Release times are kept relative to start_, so expected lists can use the same offsets as At.
    pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&> Sink() {
        return [this](const std::shared_ptr<Payload>& payload) {
            released_.push_back(payload->GetSequenceNumber());
            releasedAt_.push_back(clock_.Now() - start_);
        };
    }

    // The worker does not keep the condition alive. The fixture's pointer is the owner, which one
    // test uses to let the condition vanish under the worker.
    void Attach() { worker_->SetStoppedConditionVariable(stopCondition_); }

    test::FilterTestClock clock_;
    // Read from clock_, so it has to be declared after it: members are initialized in declaration
    // order. The worker and the stop condition below need clock_ for the same reason.
    const int64_t start_ = clock_.Now();
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("PlaybackTest", boost::none, false);
    std::shared_ptr<PlaybackBufferWorker> worker_ =
        std::make_shared<PlaybackBufferWorker>(clock_.TimeProvider(), logger_);
    std::shared_ptr<ScriptedStopCondition> stopCondition_ = std::make_shared<ScriptedStopCondition>(&clock_);
    std::ostringstream reason_;
    std::vector<uint64_t> released_;
    std::vector<int64_t> releasedAt_;
};

TEST_F(PlaybackBufferWorkerTest, ReleasesEachPayloadAtItsPlaybackTime) {
    struct Case {
        const char* name;
        int64_t playsIn;
        MediaType type;
        bool warnLate;
        bool attached;
        std::vector<int64_t> waits;
        bool released;
        bool loggedLate;
    };
    // With the flag on, lateness counts from beyond 5 ms: at -5000 the worker still makes its wait
    // with that negative duration, at -5001 it skips the wait, logs and releases. Control payloads
    // are released without a wait, so they need no stop condition, while media without one is
    // dropped.
    const std::vector<Case> cases = {
        {"due later", 40000, MediaType::kVideo, false, true, {40000}, true, false},
        {"due now", 0, MediaType::kAudio, true, true, {0}, true, false},
        {"3 ms late, flag off", -3000, MediaType::kVideo, false, true, {-3000}, true, false},
        {"3 ms late, flag on", -3000, MediaType::kVideo, true, true, {-3000}, true, false},
        {"exactly 5 ms late, flag on", -5000, MediaType::kVideo, true, true, {-5000}, true, false},
        {"5001 us late, flag on", -5001, MediaType::kVideo, true, true, {}, true, true},
        {"5001 us late, flag off", -5001, MediaType::kAudio, false, true, {-5001}, true, false},
        {"control far ahead", 900000000, MediaType::kControl, true, true, {}, true, false},
        {"no stop condition", 1000, MediaType::kVideo, false, false, {}, false, false},
        {"control without stop condition", 1000, MediaType::kControl, false, false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Advance(microseconds(3000000));  // a fresh throttle window for every case
        const int64_t now = clock_.Now();
        // A new worker and condition for each row keep buffered state and recorded waits from
        // leaking into the next.
        worker_ = std::make_shared<PlaybackBufferWorker>(clock_.TimeProvider(), logger_);
        stopCondition_ = std::make_shared<ScriptedStopCondition>(&clock_);
        if (c.attached) {
            Attach();
        }
        worker_->WarnAboutLateReleasedPayloads = c.warnLate;
        released_.clear();
        // The sink keeps the lines of earlier rows, so the count before the call is subtracted
        // from the count after it.
        const size_t lateLines = PlaybackBufferWorkerCountLines(log_, "is being released late by [-5001us]");
        // At adds start_ again, so the timestamp becomes now + playsIn, whatever the clock has
        // reached by this row.
        Process(At(now - start_ + c.playsIn, 1, c.type));
        EXPECT_EQ(stopCondition_->waits, c.waits);
        EXPECT_EQ(released_.size(), c.released ? 1u : 0u);
        EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "is being released late by [-5001us]") - lateLines,
                  c.loggedLate ? 1u : 0u);
    }
}

TEST_F(PlaybackBufferWorkerTest, OutOfOrderArrivalDiscardsTheOvertakenPayloads) {
    Attach();
    ASSERT_TRUE(Buffer(At(100, 100)));
    ASSERT_TRUE(Buffer(At(200, 200)));
    ASSERT_TRUE(Buffer(At(300, 300)));
    // 150 arrives while the consumer waits for 100: it is taken and wakes the consumer.
    stopCondition_->duringNextWait = [this] { EXPECT_TRUE(Buffer(At(150, 150))); };
    Process(At(100, 100));
    // The arrival of 150 cuts the first wait short with the clock unmoved, so the worker works out
    // the same 100 us again and waits a second time before it releases 100.
    EXPECT_EQ(stopCondition_->waits, (std::vector<int64_t>{100, 100}));
    EXPECT_EQ(PlaybackBufferWorkerCountLines(
                  log_, "with playback timestamp [@" + std::to_string(start_ + 150) +
                            "us] coming before most recently buffered payload and its playback timestamp of [@" +
                            std::to_string(start_ + 300) + "us]"),
              1u);
    // Both play later than 150, which is still outstanding, so both are dropped without being
    // released.
    Process(At(200, 200));
    Process(At(300, 300));
    // Two payloads are dropped but one line is logged, as the second falls within the log
    // throttle. The line names 200, the first of them.
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "Dropping payload ["), 1u);
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "because its playback timestamp [@" + std::to_string(start_ + 200) +
                                                       "us] is coming after that [@" + std::to_string(start_ + 150) +
                                                       "us] of another buffered payload."),
              1u);
    // Processing 150 itself ends the dropping: 400 also plays later than 150, yet it is released.
    Process(At(150, 150));
    ASSERT_TRUE(Buffer(At(400, 400)));
    Process(At(400, 400));
    EXPECT_EQ(released_, (std::vector<uint64_t>{100, 150, 400}));
    EXPECT_EQ(releasedAt_, (std::vector<int64_t>{100, 150, 400}));
}

TEST_F(PlaybackBufferWorkerTest, EqualPlaybackTimesAndControlPayloadsAreInOrder) {
    Attach();
    EXPECT_TRUE(Buffer(At(500, 1)));
    EXPECT_TRUE(Buffer(At(500, 2)));
    // Its time lies 100 ms before the start, but a control payload is not compared with the media
    // ones. Had it counted as overtaking them, the payloads at 500 and 600 would be dropped below.
    EXPECT_TRUE(Buffer(At(-100000, 3, MediaType::kControl)));
    EXPECT_TRUE(Buffer(At(600, 4)));
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "coming before most recently buffered payload"), 0u);
    // The first of the pair moves the clock to 500, so the second is due at once. Neither counts
    // as coming after the other.
    for (uint64_t name : {1, 2}) {
        Process(At(500, name));
    }
    Process(At(600, 4));
    EXPECT_EQ(released_, (std::vector<uint64_t>{1, 2, 4}));
}

TEST_F(PlaybackBufferWorkerTest, StopWhileWaitingDiscardsThePayloadSilently) {
    Attach();
    // The flag is raised from inside the wait, so the payload is already being held for its time
    // when the stop arrives, and that same wait reports it.
    stopCondition_->duringNextWait = [this] { stopCondition_->stopped = true; };
    Process(At(50000, 1));
    EXPECT_TRUE(released_.empty());
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "PlaybackTest"), 0u);
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "Dropping payload"), 0u);
}

TEST_F(PlaybackBufferWorkerTest, RefusedOutOfOrderPayloadLeavesNoMarkBehind) {
    // Without a stop condition the newcomer is refused and the queue drops it after emptying itself.
    EXPECT_TRUE(Buffer(At(100, 100)));
    EXPECT_TRUE(Buffer(At(200, 200)));
    // 100 and 200 come in order and are accepted without a condition. 150 would have to wake the
    // consumer, and there is none to wake.
    EXPECT_FALSE(Buffer(At(150, 150)));
    worker_->OnMessagesRemovedFromBuffer({});
    EXPECT_FALSE(Buffer(At(150, 150)));
    // Once the consumer's condition is there, later payloads play; none waits for 150.
    Attach();
    EXPECT_TRUE(Buffer(At(300, 300)));
    // A mark left at 150 would make the worker drop 300, since 300 plays later and no 150 would
    // ever come to clear it.
    Process(At(300, 300));
    EXPECT_EQ(released_, (std::vector<uint64_t>{300}));
}

TEST_F(PlaybackBufferWorkerTest, MarkIsClearedWhenTheQueueDropsItsPayload) {
    Attach();
    EXPECT_TRUE(Buffer(At(200, 200)));
    EXPECT_TRUE(Buffer(At(150, 150)));  // the mark
    // The consumer's thread ends: the next out-of-order payload is refused and the queue drops its
    // earliest messages, the marked one among them.
    auto gone = std::move(stopCondition_);
    // The fixture's pointer was emptied by the move, so this destroys the condition while the
    // worker still refers to it. The refusal below shows that the worker notices.
    gone.reset();
    EXPECT_FALSE(Buffer(At(120, 120)));
    // A newly built payload with the same time and number stands for the queued one. A mark
    // compared by object identity would not be found here.
    ProducerConsumerThreadFilterMessage marked{
        pipeline::PayloadWithSinkFactory().CreatePayloadWithSink(At(150, 150), Sink()), nullptr};
    worker_->OnMessagesRemovedFromBuffer({marked});
    stopCondition_ = std::make_shared<ScriptedStopCondition>(&clock_);
    Attach();
    // 250 plays later than 150, so it would be dropped if the mark still stood.
    Process(At(250, 250));
    EXPECT_EQ(released_, (std::vector<uint64_t>{250}));
}

TEST_F(PlaybackBufferWorkerTest, ConsumerTakingTheMarkedPayloadKeepsTheMark) {
    Attach();
    EXPECT_TRUE(Buffer(At(200, 200)));
    EXPECT_TRUE(Buffer(At(150, 150)));
    // The consumer takes both in one batch: the removal loses nothing, 200 still has to go.
    ProducerConsumerThreadFilterMessage first{
        pipeline::PayloadWithSinkFactory().CreatePayloadWithSink(At(200, 200), Sink()), nullptr};
    ProducerConsumerThreadFilterMessage second{
        pipeline::PayloadWithSinkFactory().CreatePayloadWithSink(At(150, 150), Sink()), nullptr};
    // The notice names the marked payload, as in the test before, but here no message has just
    // been refused and the consumer's condition is still alive. It therefore means that the
    // payloads were taken, not lost.
    worker_->OnMessagesRemovedFromBuffer({first, second});
    // The mark at 150 still stands, so 200 is dropped although it is processed first. 150 then
    // plays and is the one release.
    Process(At(200, 200));
    Process(At(150, 150));
    EXPECT_EQ(released_, (std::vector<uint64_t>{150}));
}

TEST_F(PlaybackBufferWorkerTest, LateAndDropLinesShareOneTwoSecondThrottle) {
    Attach();
    worker_->WarnAboutLateReleasedPayloads = true;
    for (uint64_t name = 1; name <= 10; ++name) {
        // Each payload is 10 ms late, past the 5 ms limit, so it leaves without a wait. The clock
        // moves just by the 100 ms steps, which keeps the ten within one two-second window.
        Process(At(clock_.Now() - start_ - 10000, name));
        clock_.Advance(microseconds(100000));
    }
    EXPECT_EQ(PlaybackBufferWorkerCountLines(log_, "is being released late by ["), 1u);
    clock_.Advance(microseconds(2000000));
    Process(At(clock_.Now() - start_ - 10000, 11));
    // The 9 counts log lines held back, payloads 2 to 10, not lost payloads: the sink still
    // receives 11.
    EXPECT_EQ(PlaybackBufferWorkerCountLines(
                  log_, "is being released late by [-10000us] -- dropped [9] such message(s) in the past [2s]"),
              1u);
    EXPECT_EQ(released_.size(), 11u);
}

TEST_F(PlaybackBufferWorkerTest, PrintsTheLateFlag) {
    std::ostringstream text;
    worker_->Print(&text);
    worker_->WarnAboutLateReleasedPayloads = true;
    // The second print goes through the const interface, which shows that its stream operator
    // reaches this worker's own Print.
    text << " "
         << *static_cast<const pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager*>(worker_.get());
    EXPECT_EQ(text.str(),
              "PlaybackBufferWorker[WarnAboutLateReleasedPayloads=0] "
              "PlaybackBufferWorker[WarnAboutLateReleasedPayloads=1]");
}

// The worker behind a real thread filter, on the steady clock: a payload that overtakes two queued
// ones plays in their place, and playback goes on after it.
TEST(PlaybackBufferWorkerThreadTest, ReordersOnTheConsumerThread) {
    // Declared first and so destroyed last, which keeps the thread services alive for as long as
    // the filter.
    tavrin::test::ThreadingTestServices services;
    auto clock = std::make_shared<environment::TimeProvider>();
    auto worker = std::make_shared<PlaybackBufferWorker>(
        clock, std::make_shared<logging::Logger>("PlaybackThreadTest", boost::none, false));
    pipeline::threading::ProducerConsumerThreadFilterBuilderFactory factory(
        std::make_shared<const pipeline::PayloadWithSinkFactory>(), services.producerConsumerThreadFactory);
    auto builder = factory.CreateBuilder();
    // One worker takes both roles, because the mark set while a message is being queued decides
    // what is dropped on the consumer thread.
    builder.SetBufferWorker(worker).SetQueueSizeManager(worker).AddTag("Renderer");
    auto filter = builder.BuildFilter();
    std::mutex mutex;
    std::vector<uint64_t> released;
    const pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&> sink =
        [&](const std::shared_ptr<Payload>& payload) {
            std::lock_guard<std::mutex> lock(mutex);
            released.push_back(payload->GetSequenceNumber());
        };
    // The tick count is used as microseconds below, which relies on the clock's time points
    // counting in that unit.
    const int64_t now = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    const auto at = [now](int64_t playsIn, uint64_t name) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
            .WithSequenceNumber(name)
            .WithTimeStamp(microseconds(now + playsIn))
            .BuildPayload();
    };
    filter->ApplyFilter(at(100000, 1), sink);
    filter->ApplyFilter(at(200000, 2), sink);
    filter->ApplyFilter(at(300000, 3), sink);
    // Arrives while 1 is waiting for its 100 ms and plays before 2 and 3, which are then dropped.
    // The calls have to be done well within that first wait for the payloads to meet in the queue.
    filter->ApplyFilter(at(150000, 4), sink);
    filter->ApplyFilter(at(400000, 5), sink);
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            // Three is the final number, reached after about 400 ms when 5 plays; the ten seconds
            // are just an upper bound.
            return released.size() >= 3;
        },
        std::chrono::seconds(10)));
    // The sink refers to mutex and released, which go out of scope before the filter does, so the
    // filter is stopped while they still exist. The lock is taken afterwards, since a sink call
    // still running would need it.
    filter->Stop();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(released, (std::vector<uint64_t>{1, 4, 5}));
}

}  // namespace
}  // namespace media
}  // namespace tavrin
