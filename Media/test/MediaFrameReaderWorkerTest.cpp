/*
 * Runs a worker that pulls payloads from a provider on its own thread and delivers them to a sink,
 * either at once or paced by time stamp. CountingProvider supplies numbered payloads, Recorder
 * notes what arrives, and a settable clock makes due times exact: a test waits for a delivery,
 * advances the clock to just before the next due time, sees that nothing comes, then advances the
 * rest. Since Stop returns before the loop has ended, tests with local sinks also wait until the
 * loop has released the worker. The later tests cover restarts, concurrent Start and Stop, and who
 * keeps the sink alive.
 */
#include "Common/Environment/TimeProvider.h"
#include "Common/Threading/Thread.h"
#include "Media/IPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;
using Timing = MediaFrameReaderWorker::PayloadDispatchTiming;

// Video payloads n = 0, 1, ... stamped n x interval, then end of stream after `count` of them.
class CountingProvider : public IPayloadProvider {
public:
    // The interval is in microseconds: with 33333 and a count of 5 the stamps run from 0 to
    // 133332, and the sixth call gives the end of stream.
    CountingProvider(int64_t interval, uint64_t count) : interval_(interval), count_(count) {}

    std::shared_ptr<pipeline::Payload> GetNextFrame() override {
        const uint64_t n = next_++;
        // Matches a single call. Calls beyond it give video payloads again, so a worker that reads
        // on after the end of stream shows up as extra deliveries.
        if (n == count_) {
            return pipeline::PayloadBuilder()
                .WithMediaType(pipeline::MediaType::kControl)
                .WithPayloadInfo(pipeline::PayloadInfo(
                    pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)))
                .BuildPayload();
        }
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithSequenceNumber(n)
            .WithTimeStamp(microseconds(static_cast<int64_t>(n) * interval_))
            .BuildPayload();
    }

private:
    const int64_t interval_;
    const uint64_t count_;
    // Shared by successive loops of a restarted worker and not reset, so a new run carries on with
    // later numbers and stamps.
    std::atomic<uint64_t> next_{0};
};

// Records what a sink receives and whether two deliveries ever overlap.
struct Recorder {
    // Orders the destruction after the last delivery, which ran under the lock.
    ~Recorder() { std::lock_guard<std::mutex> lock(mutex); }

    // The handler captures this recorder by pointer, so the recorder has to outlive the last
    // delivery.
    pipeline::SharedPayloadSinkHandler Sink() {
        return [this](const std::shared_ptr<pipeline::Payload>& payload) {
            // Counted before the mutex is taken; inside the lock two deliveries could never meet
            // and an overlap would stay hidden. A previous value other than 0 means that another
            // delivery is still under way.
            if (inside.fetch_add(1) != 0) {
                overlapped = true;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(payload);
            }
            inside.fetch_sub(1);
        };
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }
    std::vector<uint64_t> SequenceNumbers() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<uint64_t> numbers;
        for (const auto& payload : received) {
            numbers.push_back(payload->GetSequenceNumber());
        }
        return numbers;
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<pipeline::Payload>> received;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};

class MediaFrameReaderWorkerTest : public ::testing::Test {
protected:
    // Builds a worker without a filter on the settable clock. A paced worker made here therefore
    // waits until the test advances clock_ or stops it.
    std::shared_ptr<MediaFrameReaderWorker> Worker(const std::shared_ptr<IPayloadProvider>& provider, Timing timing,
                                                   microseconds readAhead = microseconds(0)) {
        return std::make_shared<MediaFrameReaderWorker>(provider, clock_, services_.threadFactory, readAhead,
                                                        std::nullopt, timing);
    }

    // Stop does not wait for the loop; the sinks here capture the test's locals, so the test waits
    // until the loops, which hold the worker, have let it go.
    static void StopAndWaitForLoops(const std::shared_ptr<MediaFrameReaderWorker>& worker) {
        worker->Stop();
        // A count of 1 means that the caller's pointer is the last one. A test that kept a second
        // shared pointer to the worker would make this wait fail.
        EXPECT_TRUE(tavrin::test::WaitUntil([&worker] { return worker.use_count() == 1; }));
    }

    // Gives the loop time to deliver what it must not.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    tavrin::test::ThreadingTestServices services_;
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
};

TEST_F(MediaFrameReaderWorkerTest, ImmediateDeliversInOrderUpToAndIncludingTheEndOfStream) {
    Recorder recorder;
    const auto worker = Worker(std::make_shared<CountingProvider>(33333, 5), Timing::kImmediate);
    worker->Start(recorder.Sink());
    // Five video payloads and the end of stream. The clock never moves here, so their stamps must
    // not delay them.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == 6; }));
    Settle();
    ASSERT_EQ(recorder.Count(), 6u);
    const auto numbers = recorder.SequenceNumbers();
    // The sixth entry is the control payload, which was given no sequence number and is checked by
    // its type instead.
    EXPECT_EQ(std::vector<uint64_t>(numbers.begin(), numbers.begin() + 5), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(recorder.received[5]->GetMediaType(), pipeline::MediaType::kControl);
    StopAndWaitForLoops(worker);
}

// On a clock that moves only when told: the first payload leaves at once, each later one when the
// clock has advanced by its time-stamp distance from the first, less the read-ahead time.
TEST_F(MediaFrameReaderWorkerTest, PacesByTimeStampOnTheTimeProvidersClock) {
    struct Case {
        std::string name;
        int64_t readAhead;
        int64_t interval;
        int64_t stepsBeforeDue;  // advancing this much leaves the next payload waiting
        int64_t stepToDue;
    };
    // For 60 fps, 16000 + 667 reaches the interval of 16667. With 10 ms of read-ahead the second
    // payload is due at 33333 - 10000 = 23333, which is 23332 + 1.
    const Case cases[] = {
        {"30 fps", 0, 33333, 33332, 1},
        {"60 fps", 0, 16667, 16000, 667},
        {"read-ahead 10 ms", 10000, 33333, 23332, 1},
    };
    // The clock is not set back between cases; a new worker counts from its own first payload, so
    // its starting value does not matter.
    for (const auto& c : cases) {
        Recorder recorder;
        const auto worker = Worker(std::make_shared<CountingProvider>(c.interval, 100), Timing::kPacedByTimeStamp,
                                   microseconds(c.readAhead));
        worker->Start(recorder.Sink());
        // Has to precede any advance: due times count from the first payload, and moving the clock
        // before it has left would shift them.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == 1; })) << c.name;
        for (size_t n = 2; n <= 4; ++n) {
            // The read-ahead time shortens the first gap alone, because it moves all later due
            // times by the same amount. From the third payload on, a full interval lies between
            // them, of which stepToDue is held back for the second advance.
            clock_->Advance(microseconds(n == 2 ? c.stepsBeforeDue : c.interval - c.stepToDue));
            Settle();
            EXPECT_EQ(recorder.Count(), n - 1) << c.name << " payload " << n - 1 << " left early";
            clock_->Advance(microseconds(c.stepToDue));
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == n; }))
                << c.name << " payload " << n - 1;
        }
        StopAndWaitForLoops(worker);
    }
}

// Time stamps 20 s apart are taken for a fault: the wait is reported and skipped, and a wait of
// exactly 10 s is still made.
TEST_F(MediaFrameReaderWorkerTest, WaitsOfMoreThanTenSecondsAreReportedAndSkipped) {
    // Has to be alive before the worker starts, so that the reports raised on the loop's thread
    // are collected here.
    const tavrin::test::ExpectedDebugAssertions expected;
    Recorder skipping;
    // The stamps are 0, 20 and 40 s. With the clock standing still both later payloads would need
    // a wait above the limit, yet all three and the end of stream arrive.
    const auto jumping = Worker(std::make_shared<CountingProvider>(20000000, 3), Timing::kPacedByTimeStamp);
    jumping->Start(skipping.Sink());
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return skipping.Count() == 4; }));
    jumping->Stop();
    // Due times are not reset: the third payload is 40 s ahead of a clock that has not moved.
    for (const int64_t wait : {20000000, 40000000}) {
        EXPECT_EQ(
            expected.CountContaining("Likely programming error: MediaFrameReaderWorker is attempting to wait for [" +
                                     std::to_string(wait) +
                                     "us] in between frames, which is larger than threshold [10s]. Ignoring "
                                     "wait time."),
            1u)
            << wait;
    }

    Recorder waiting;
    const auto tenSeconds = Worker(std::make_shared<CountingProvider>(10000000, 3), Timing::kPacedByTimeStamp);
    tenSeconds->Start(waiting.Sink());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return waiting.Count() == 1; }));
    // The payload must still be held back here; had the wait of exactly 10 s been skipped, it
    // would arrive during this pause.
    Settle();
    EXPECT_EQ(waiting.Count(), 1u);
    clock_->Advance(microseconds(10000000));
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return waiting.Count() == 2; }));
    StopAndWaitForLoops(tenSeconds);
    // The two reports of the first worker and no more: neither the end of stream nor the waits of
    // exactly 10 s add one.
    EXPECT_EQ(expected.Count(), 2u);
}

TEST_F(MediaFrameReaderWorkerTest, StopWakesAWaitingLoopAndDropsItsPayload) {
    Recorder recorder;
    const auto worker = Worker(std::make_shared<CountingProvider>(1000000, 100), Timing::kPacedByTimeStamp);
    worker->Start(recorder.Sink());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == 1; }));
    StopAndWaitForLoops(worker);
    // Takes the clock past the due time of the second payload, 1 s, so a payload kept through the
    // stop would now be delivered.
    clock_->Advance(microseconds(5000000));
    Settle();
    EXPECT_EQ(recorder.Count(), 1u);
}

// On the steady clock a wait is one sleep: no payload leaves before its due time, and a stop still
// ends a long wait at once.
TEST_F(MediaFrameReaderWorkerTest, OnTheSteadyClockPayloadsLeaveOnTimeAndAStopEndsALongWait) {
    const auto steady = std::make_shared<environment::TimeProvider>();
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;
    const pipeline::SharedPayloadSinkHandler sink = [&](const std::shared_ptr<pipeline::Payload>& payload) {
        // The end of stream is left out, so the count and the times below concern video payloads
        // alone.
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            std::lock_guard<std::mutex> lock(mutex);
            times.push_back(std::chrono::steady_clock::now());
        }
    };
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    };
    constexpr int64_t kInterval = 40000;
    const auto paced = std::make_shared<MediaFrameReaderWorker>(std::make_shared<CountingProvider>(kInterval, 4),
                                                                steady, services_.threadFactory, microseconds(0),
                                                                std::nullopt, Timing::kPacedByTimeStamp);
    paced->Start(sink);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return count() == 4; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Compares with the first payload, not the previous one, so early departures cannot add up
        // unseen: payload 3 may not leave before 120 ms. No upper limit is set, since a busy
        // machine may delay a thread.
        for (size_t n = 1; n < times.size(); ++n) {
            EXPECT_GE(std::chrono::duration_cast<microseconds>(times[n] - times[0]).count(),
                      static_cast<int64_t>(n) * kInterval)
                << "payload " << n << " left early";
        }
    }
    StopAndWaitForLoops(paced);

    // Needs no lock, because the loop that wrote to it has already released the worker.
    times.clear();
    const auto waiting = std::make_shared<MediaFrameReaderWorker>(std::make_shared<CountingProvider>(5000000, 3),
                                                                  steady, services_.threadFactory, microseconds(0),
                                                                  std::nullopt, Timing::kPacedByTimeStamp);
    waiting->Start(sink);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return count() == 1; }));
    // Gives the loop time to begin its wait of 5 s, so that the stop meets a sleeping loop.
    Settle();
    const auto stopped = std::chrono::steady_clock::now();
    StopAndWaitForLoops(waiting);
    // Waiting out the interval would take about 5 s, so a limit of 2 s tells an interrupted wait
    // from a completed one.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_EQ(count(), 1u);
}

TEST_F(MediaFrameReaderWorkerTest, ARestartedWorkerPacesAfreshAndOnlyTheNewSinkReceives) {
    Recorder first;
    Recorder second;
    const auto worker = Worker(std::make_shared<CountingProvider>(33333, 1000), Timing::kPacedByTimeStamp);
    worker->Start(first.Sink());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return first.Count() == 1; }));
    worker->Stop();
    worker->Start(second.Sink());
    // The new run's first payload leaves at once, though its time stamp lies ahead of the old run's.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return second.Count() == 1; }));
    // One interval is enough, because the new run paces from its own first payload and not from
    // that of the old run.
    clock_->Advance(microseconds(33333));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return second.Count() == 2; }));
    Settle();
    // The payload that the first run was waiting to deliver was dropped by the stop and must not
    // reach the old sink later.
    EXPECT_EQ(first.Count(), 1u);
    StopAndWaitForLoops(worker);
}

// A sink that restarts the worker from the loop's own thread: the earlier loop ends once the sink
// returns, so deliveries never overlap and every later payload reaches the new sink only.
TEST_F(MediaFrameReaderWorkerTest, ARestartFromTheLoopsOwnThreadEndsTheEarlierLoop) {
    Recorder second;
    std::atomic<int> firstCount{0};
    const auto worker = Worker(std::make_shared<CountingProvider>(1, 1000000), Timing::kImmediate);
    // A weak pointer, because the sink is held on the worker's side: a shared one would keep the
    // worker alive through its own sink and its use count would not fall to 1.
    std::weak_ptr<MediaFrameReaderWorker> weakWorker = worker;
    auto secondSink = second.Sink();
    worker->Start([&, weakWorker, secondSink](const std::shared_ptr<pipeline::Payload>&) {
        // The restart is done in the first call alone; a second call would mean that the earlier
        // loop went on after its sink returned.
        if (firstCount.fetch_add(1) == 0) {
            const auto self = weakWorker.lock();
            self->Stop();
            // Runs on the thread of the loop being replaced, so Start cannot wait here for that
            // loop to end: it ends only after this sink has returned.
            self->Start(secondSink);
        }
    });
    // More than 100 deliveries give an overlap between the two loops many chances to show.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return second.Count() > 100; }));
    EXPECT_EQ(firstCount.load(), 1);
    EXPECT_FALSE(second.overlapped.load());
    StopAndWaitForLoops(worker);
}

// A Stop that arrives while a Start waits for the previous loop waits for it and then stops.
TEST_F(MediaFrameReaderWorkerTest, AStopDuringAStartWaitsAndThenStops) {
    std::mutex mutex;
    std::condition_variable condition;
    bool release = false;
    std::atomic<bool> blocked{false};
    const auto worker = Worker(std::make_shared<CountingProvider>(1, 1000000), Timing::kImmediate);
    worker->Start([&](const std::shared_ptr<pipeline::Payload>&) {
        std::unique_lock<std::mutex> lock(mutex);
        blocked = true;
        // Waiting releases the mutex, so the test can set release. Once that is set, the condition
        // lets any later call through at once.
        condition.wait(lock, [&] { return release; });
    });
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return blocked.load(); }));
    // Returns although the loop is still held inside its sink, which leaves the next Start a
    // previous loop to wait for.
    worker->Stop();

    Recorder second;
    std::atomic<bool> startReturned{false};
    std::thread starter([&] {
        worker->Start(second.Sink());
        startReturned = true;
    });
    // Lets the Start get under way before the Stop is issued; a Stop that came first would not
    // meet a Start in progress.
    Settle();
    EXPECT_FALSE(startReturned.load()) << "Start did not wait for the previous loop";
    std::atomic<bool> stopReturned{false};
    std::thread stopper([&] {
        worker->Stop();
        stopReturned = true;
    });
    Settle();
    EXPECT_FALSE(stopReturned.load()) << "Stop returned before the Start it met";
    {
        // Changed under the mutex so that the sink cannot miss the notification between testing
        // the condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    condition.notify_all();
    starter.join();
    stopper.join();
    Settle();
    // The new run may deliver some payloads between the Start and the Stop, so the test compares
    // two counts taken apart in time instead of expecting none.
    const size_t delivered = second.Count();
    Settle();
    EXPECT_EQ(second.Count(), delivered) << "the worker still runs after the Stop";

    // The worker must remain usable after such a meeting of Start and Stop.
    Recorder third;
    worker->Start(third.Sink());
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return third.Count() > 0; }));
    StopAndWaitForLoops(worker);
}

// A filter that keeps the last sink it was given and holds back payloads until told, as a
// pipeline's dynamic sink behind a jitter buffer does.
class KeepingFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Passes nothing on by itself: the sink is copied and the payload stored until Flush is
    // called.
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::SharedPayloadSinkHandler& sink) override {
        std::lock_guard<std::mutex> lock(mutex_);
        sink_ = sink;
        held_.push_back(payload);
    }
    // Hands everything held to the last sink.
    void Flush() {
        std::vector<std::shared_ptr<pipeline::Payload>> held;
        pipeline::SharedPayloadSinkHandler sink;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping empties the store, so a payload is handed over once even if Flush is called
            // again.
            held.swap(held_);
            sink = sink_;
        }
        // Runs without the lock, so a sink that blocks or calls back into this filter cannot
        // deadlock on mutex_. If nothing was ever applied the sink is empty, but then there is no
        // payload to call it with.
        for (const auto& payload : held) {
            sink(payload);
        }
    }
    size_t Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.size();
    }
    void Print(std::ostream* stream) const override { *stream << "KeepingFilter[]"; }

private:
    std::mutex mutex_;
    pipeline::SharedPayloadSinkHandler sink_;
    std::vector<std::shared_ptr<pipeline::Payload>> held_;
};

// Blocks in GetNextFrame until interrupted, as a reader waiting on its pipe does.
class BlockingProvider final : public IPayloadProvider {
public:
    std::shared_ptr<pipeline::Payload> GetNextFrame() override {
        std::unique_lock<std::mutex> lock(mutex_);
        blocked_ = true;
        condition_.notify_all();
        // The flag is tested again after every wake-up, so a spurious one does not end the wait.
        // An interrupt that came before the call is still seen, and the call returns at once.
        condition_.wait(lock, [this] { return interrupted_; });
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kControl)
            .WithPayloadInfo(pipeline::PayloadInfo(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)))
            .BuildPayload();
    }
    void Interrupt() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set: after one interrupt, later calls of GetNextFrame no longer block.
        interrupted_ = true;
        condition_.notify_all();
    }
    bool WaitUntilBlocked() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Gives up after 10 s and returns false, so a loop that never reaches the provider fails
        // the test instead of hanging it.
        return condition_.wait_for(lock, std::chrono::seconds(10), [this] { return blocked_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool blocked_ = false;
    bool interrupted_ = false;
};

// The sink holds its owner (a source holds its worker): a filter keeping the sink must not keep the
// owner alive once the end of stream has passed, or once the worker is stopped.
TEST_F(MediaFrameReaderWorkerTest, AFilterKeepingItsSinkLetsGoOfItAfterTheEndOfStreamOrTheStop) {
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped with payloads held" : "end of stream passed");
        const auto filter = std::make_shared<KeepingFilter>();
        const auto worker = std::make_shared<MediaFrameReaderWorker>(
            std::make_shared<CountingProvider>(33333, 3), clock_, services_.threadFactory, microseconds(0),
            std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>>(filter), Timing::kImmediate);
        auto owner = std::make_shared<Recorder>();
        const std::weak_ptr<Recorder> watched = owner;
        // The sink owns the recorder through its capture. After the reset below, copies of this
        // sink are all that keeps it alive, so the weak pointer shows when the last one has gone.
        worker->Start([owner](const std::shared_ptr<pipeline::Payload>& payload) { owner->Sink()(payload); });
        owner.reset();
        // Three video payloads and the end of stream, all held by the filter and none delivered
        // yet.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return filter->Held() == 4; }));
        if (stopFirst) {
            worker->Stop();
            filter->Flush();
            // Checked without waiting: after Stop and Flush, the sink kept by the filter must no
            // longer hold the owner.
            EXPECT_TRUE(watched.expired()) << "the held payloads reached a stopped worker's sink";
        } else {
            // The end of stream is still held in the filter, so the owner is needed for the
            // payloads that Flush is about to deliver.
            EXPECT_FALSE(watched.expired());
            filter->Flush();
            // The filter still keeps its copy of the sink here, so the owner can go only if that
            // copy no longer leads to it.
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return watched.expired(); }));
            worker->Stop();
        }
        EXPECT_TRUE(tavrin::test::WaitUntil([&worker] { return worker.use_count() == 1; }));
    }
}

TEST_F(MediaFrameReaderWorkerTest, StopInterruptsAProviderBlockedInItsCall) {
    const auto provider = std::make_shared<BlockingProvider>();
    Recorder recorder;
    const auto worker = Worker(provider, Timing::kPacedByTimeStamp);
    worker->Start(recorder.Sink());
    // Makes sure that the loop is inside GetNextFrame, so the stop has to end a call in progress
    // and not merely prevent one.
    ASSERT_TRUE(provider->WaitUntilBlocked());
    // Nothing in the test calls Interrupt. If Stop did not, the loop would keep the worker and the
    // wait on its use count would fail.
    StopAndWaitForLoops(worker);
}

TEST_F(MediaFrameReaderWorkerTest, TheFactoryMakesPacedWorkers) {
    Recorder recorder;
    const MediaFrameReaderWorkerFactory factory(clock_, services_.threadFactory);
    const auto worker = factory.Create(std::make_shared<CountingProvider>(50000, 10),
                                       MediaFrameReaderWorkerFactory::kDefaultReadAheadTime);
    worker->Start(recorder.Sink());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == 1; }));
    Settle();
    // Shows pacing: with immediate delivery the other payloads would have arrived by now. It also
    // needs a default read-ahead time shorter than the 50 ms between payloads.
    EXPECT_EQ(recorder.Count(), 1u);
    clock_->Advance(microseconds(50000));
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Count() == 2; }));
    StopAndWaitForLoops(worker);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
