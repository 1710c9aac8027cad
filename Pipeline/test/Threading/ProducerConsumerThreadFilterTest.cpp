/*
 * Runs ProducerConsumerThreadFilter with real threads and checks what comes out, in which order
 * and on which thread. The fixture builds filters with a default worker and size manager, and a
 * Recorder at the far end notes each payload that arrives. To get a known queue content, a test
 * sends a gate payload that holds the consumer thread, queues its payloads, then opens the gate
 * and waits for the expected count. The tests cover the two queues and their overflow, pause,
 * reset, stop and restart, failing sinks, dispatched work, overdue payloads and a filter released
 * while its consumer is busy or paused.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/Threading/AlwaysAllowingBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
namespace {

using control::ControlPayloadType;
using std::chrono::microseconds;
using std::chrono::seconds;

// Well above the sequence numbers the tests give to ordinary payloads, the highest being
// 4*2000-1=7999, so none of them closes the gate by accident.
constexpr uint64_t kGate = 1000000;

// The default duration matters where a size manager sums durations: four such payloads make
// 80000us.
std::shared_ptr<Payload> MakeMedia(uint64_t sequenceNumber, int64_t duration = 20000) {
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kVp8)
        .WithSequenceNumber(sequenceNumber)
        .WithDuration(microseconds(duration))
        .BuildPayload();
}

// Records what reaches the end of the filter, on which thread; a payload numbered kGate holds the
// consumer thread until Open (bounded, so that a failing test cannot hang).
class Recorder {
public:
    // The sink captures this recorder by pointer, so the recorder must outlive every payload that
    // was queued with it.
    tavrin::pipeline::test::SharedSink Sink() {
        return tavrin::pipeline::test::SharedSink([this](tavrin::pipeline::test::SharedFlow payload) {
            if (payload->GetSequenceNumber() == kGate) {
                // A promise can be set once, so a recorder serves a single gate payload; a second
                // one would throw here on the consumer thread.
                gateReached_.set_value();
                // Waits without holding mutex_, so the test can still call Count and the other
                // readers while the consumer is held. After Open the wait returns at once.
                gate_.wait_for(seconds(30));
            }
            // One lock covers all three vectors, so equal indices in them belong to the same
            // payload.
            std::lock_guard<std::mutex> lock(mutex_);
            labels_.push_back(Label(*payload));
            sequenceNumbers_.push_back(payload->GetSequenceNumber());
            threads_.push_back(std::this_thread::get_id());
        });
    }

    // Gives "video#1" for media and "control#4/RequestKeyFrame" for control payloads; the control
    // info is read for the control type alone.
    static std::string Label(const Payload& payload) {
        std::ostringstream label;
        label << payload.GetMediaType() << "#" << payload.GetSequenceNumber();
        if (payload.GetMediaType() == MediaType::kControl) {
            label << "/" << payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType();
        }
        return label.str();
    }

    // Takes the future out of the promise, which is allowed once, so call this once per recorder.
    bool WaitAtGate() { return gateReached_.get_future().wait_for(seconds(30)) == std::future_status::ready; }
    void Open() { open_.set_value(); }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return labels_.size();
    }
    // Returns true as soon as at least this many payloads have arrived. Extra ones do not fail
    // here, so the tests compare the recorded list or its size afterwards.
    bool WaitForCount(size_t count) {
        return tavrin::test::WaitUntil([this, count] { return Count() >= count; }, std::chrono::seconds(30));
    }
    std::vector<std::string> Labels() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return labels_;
    }
    std::vector<uint64_t> SequenceNumbers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sequenceNumbers_;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::promise<void> gateReached_;
    std::promise<void> open_;
    // Initialised from open_, which therefore has to be declared before it.
    std::shared_future<void> gate_ = open_.get_future().share();
    mutable std::mutex mutex_;
    std::vector<std::string> labels_;
    std::vector<uint64_t> sequenceNumbers_;
    std::vector<std::thread::id> threads_;
};

// The throttle clock of every logger, moved only by the test.
class ScopedThrottleClock {
public:
    // clock_ is declared before previous_ and so is already constructed when its address is
    // published. The destructor puts the former provider back before clock_ is destroyed, so
    // loggers are not left with a dangling pointer.
    ScopedThrottleClock() : previous_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    ~ScopedThrottleClock() { logging::Logger::timeProvider_.store(previous_); }
    void Advance(microseconds step) { clock_.Advance(step); }

private:
    tavrin::test::SettableTimeProvider clock_;
    const environment::ITimeProvider* previous_;
};

// Counts matching lines, not occurrences: a line that contains the text twice counts once.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        if (line.message.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// Holds the services, the factory, the recorder and the filters that need stopping. Members are
// destroyed in reverse order, so filters_ goes before the recorder and the services its filters
// were built with.
class ProducerConsumerThreadFilterTest : public ::testing::Test {
protected:
    // Hands out a builder that is ready to build. A test may call the same setters again, and the
    // later value replaces the default, as the size limit and overdue tests do.
    ProducerConsumerThreadFilterBuilder Builder() {
        ProducerConsumerThreadFilterBuilder builder = factory_.CreateBuilder();
        builder.SetBufferWorker(std::make_shared<DispatchOnDedicatedThreadWorker>())
            .SetQueueSizeManager(std::make_shared<AlwaysAllowingBufferSizeManager>());
        return builder;
    }

    std::shared_ptr<ProducerConsumerThreadFilter> Build() { return Keep(Builder().BuildFilter()); }

    // A filter dropped during a batch ends on its consumer thread; Stop waits for that thread, so the
    // fixture stops every filter before the recorder goes.
    std::shared_ptr<ProducerConsumerThreadFilter> Keep(std::shared_ptr<ProducerConsumerThreadFilter> filter) {
        filters_.push_back(filter);
        return filter;
    }

    void TearDown() override {
        // Stopping a second time is harmless, so a test may already have stopped a filter that is
        // kept here.
        for (const auto& filter : filters_) {
            filter->Stop();
        }
    }

    // Applies the gate payload and waits until the consumer holds it.
    void HoldConsumer(ProducerConsumerThreadFilter* filter) {
        // Once this returns, the consumer is inside the sink and takes nothing more from the
        // queues until recorder_.Open(). It uses up the recorder's one gate, so it can be called
        // once per test.
        filter->ApplyFilter(MakeMedia(kGate), recorder_.Sink());
        ASSERT_TRUE(recorder_.WaitAtGate());
    }

    tavrin::test::ThreadingTestServices services_;
    ProducerConsumerThreadFilterBuilderFactory factory_{std::make_shared<const PayloadWithSinkFactory>(),
                                                        services_.producerConsumerThreadFactory};
    Recorder recorder_;
    std::vector<std::shared_ptr<ProducerConsumerThreadFilter>> filters_;
};

TEST_F(ProducerConsumerThreadFilterTest, BuilderRefusesMissingPartsSizeManagerFirst) {
    struct Case {
        const char* name;
        bool worker;
        bool manager;
        const char* message;
    };
    // With both parts missing the size manager is the one named, which fixes the order of the
    // checks; the worker is named once the manager is present.
    for (const Case& c : {Case{"neither", false, false, "Queue size manager not specified"},
                          Case{"worker only", true, false, "Queue size manager not specified"},
                          Case{"manager only", false, true, "Buffer worker not specified"}}) {
        SCOPED_TRACE(c.name);
        auto builder = factory_.CreateBuilder();
        if (c.worker) {
            builder.SetBufferWorker(std::make_shared<DispatchOnDedicatedThreadWorker>());
        }
        if (c.manager) {
            builder.SetQueueSizeManager(std::make_shared<AlwaysAllowingBufferSizeManager>());
        }
        try {
            builder.BuildFilter();
            ADD_FAILURE() << "built";
        } catch (const system::TavrinException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ProducerConsumerThreadFilterTest, NameCarriesTheWorkerAndTheTags) {
    struct Case {
        std::vector<std::string> tags;
        std::string name;
    };
    // Without tags the suffix is left out altogether, while an empty tag keeps its place in the
    // list, as in "[, x]".
    for (const Case& c : {Case{{}, "DispatchOnDedicatedThreadWorker[]"},
                          Case{{"a", "b"}, "DispatchOnDedicatedThreadWorker[]-Tags=[a, b]"},
                          Case{{"Video Jitter Buffer"}, "DispatchOnDedicatedThreadWorker[]-Tags=[Video Jitter Buffer]"},
                          Case{{"", "x"}, "DispatchOnDedicatedThreadWorker[]-Tags=[, x]"}}) {
        auto builder = Builder();
        for (const auto& tag : c.tags) {
            builder.AddTag(tag);
        }
        const std::string printed = test::Printed(*builder.BuildFilter());
        // rfind with position 0 tests for a prefix. The comparison stops at "Thread=" because the
        // value after it differs from run to run. IsStarted=1 shows that BuildFilter returns a
        // filter that is already running.
        EXPECT_EQ(printed.rfind("PCTFilter[PCT[Name=" + c.name + ", IsStarted=1, StopReq=0, Thread=", 0), 0u)
            << printed;
    }
}

TEST_F(ProducerConsumerThreadFilterTest, PrintsItsQueuesAndWorker) {
    auto filter = Build();
    const std::string printed = test::Printed(*filter);
    const std::string tail =
        ", MaxMsgToConsumeAtOnce=16, UseCompositeQueue[primaryQ=UseSizeManagedLockingStdContainer[Size=0, "
        "AlwaysAllowingBufferSizeManager[]], secondaryQ=UseLockingStdContainer[Size=0/200]]], "
        "DispatchOnDedicatedThreadWorker[], paused=0]";
    // Guards the subtraction below, which would wrap around if the printed text were shorter than
    // the tail.
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail) << printed;
    EXPECT_EQ(
        test::Printed(*filter->GetPayloadProcessorDispatcher()).rfind("PCTPayloadProcessorDispatcher[PCT=PCT[", 0), 0u);
}

TEST_F(ProducerConsumerThreadFilterTest, SeveralProducersKeepTheirOrderAndLoseNothing) {
    constexpr size_t kProducers = 4;
    constexpr size_t kPerProducer = 2000;
    auto filter = Build();
    std::vector<std::thread> producers;
    std::vector<std::thread::id> producerIds(kProducers);
    std::promise<void> go;
    // Holds the producers back until all of them have been created, so that they really compete
    // for the queue.
    std::shared_future<void> start = go.get_future().share();
    for (size_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            producerIds[p] = std::this_thread::get_id();
            start.wait();
            for (size_t i = 0; i < kPerProducer; ++i) {
                // The producer can be recovered from the number: producer 3 with i=5 sends 6005,
                // and 6005/2000 is 3 again.
                filter->ApplyFilter(MakeMedia(p * kPerProducer + i), recorder_.Sink());
            }
        });
    }
    go.set_value();
    for (auto& producer : producers) {
        producer.join();
    }
    ASSERT_TRUE(recorder_.WaitForCount(kProducers * kPerProducer));

    const auto sequenceNumbers = recorder_.SequenceNumbers();
    // Starts at -1 so that producer 0's first number, 0, counts as an increase.
    std::vector<int64_t> last(kProducers, -1);
    for (const uint64_t sequenceNumber : sequenceNumbers) {
        const size_t producer = sequenceNumber / kPerProducer;
        // Order is promised within a producer. Numbers from different producers may interleave
        // freely, so each is compared with its own predecessor.
        EXPECT_GT(static_cast<int64_t>(sequenceNumber), last[producer]);
        last[producer] = static_cast<int64_t>(sequenceNumber);
    }
    EXPECT_EQ(sequenceNumbers.size(), kProducers * kPerProducer);
    const auto threads = recorder_.Threads();
    // Everything must arrive on one and the same thread, and that thread must be none of the
    // producers.
    for (const auto& thread : threads) {
        EXPECT_EQ(thread, threads.front());
        EXPECT_EQ(std::count(producerIds.begin(), producerIds.end(), thread), 0);
    }
}

TEST_F(ProducerConsumerThreadFilterTest, ControlPayloadsOvertakeMediaButEndOfStreamDoesNot) {
    auto filter = Build();
    // With the consumer held, all five payloads are queued before any is taken. Otherwise video 1
    // could be delivered before the key frame request was even applied.
    HoldConsumer(filter.get());
    filter->ApplyFilter(MakeMedia(1), recorder_.Sink());
    filter->ApplyFilter(MakeMedia(2), recorder_.Sink());
    filter->ApplyFilter(tavrin::pipeline::test::MakeControl(3, ControlPayloadType::kEndOfStream), recorder_.Sink());
    filter->ApplyFilter(tavrin::pipeline::test::MakeControl(4, ControlPayloadType::kRequestKeyFrame), recorder_.Sink());
    filter->ApplyFilter(MakeMedia(5), recorder_.Sink());
    recorder_.Open();
    // Six are the gate payload and the five queued behind it. Control 4 jumps ahead of videos 1
    // and 2, while end of stream 3 keeps its place between 2 and 5, so it cannot cut off media
    // sent before it.
    ASSERT_TRUE(recorder_.WaitForCount(6));
    EXPECT_EQ(recorder_.Labels(), (std::vector<std::string>{"video#1000000", "control#4/RequestKeyFrame", "video#1",
                                                            "video#2", "control#3/EndOfStream", "video#5"}));
}

TEST_F(ProducerConsumerThreadFilterTest, FullSecondaryQueueDropsItsEarliestAndLogsOnce) {
    // Comes before the drops so that the time between them is under the test's control.
    ScopedThrottleClock clock;
    tavrin::test::CapturingLogSink log;
    auto filter = Build();
    HoldConsumer(filter.get());
    // The queue holds 200, so 201 pushes out 1 and 202 pushes out 2. The clock has not moved, so
    // the second drop stays silent and the one logged line names SN=1.
    for (uint64_t i = 1; i <= 202; ++i) {
        filter->ApplyFilter(tavrin::pipeline::test::MakeControl(i, ControlPayloadType::kRequestKeyFrame),
                            recorder_.Sink());
    }
    EXPECT_NE(test::Printed(*filter).find("secondaryQ=UseLockingStdContainer[Size=200/200]"), std::string::npos);
    EXPECT_EQ(CountLines(log, "Overflow: ["), 1u);
    EXPECT_EQ(CountLines(log, "], error: [Queue size [200] >= max size [200]], this: [PCTFilter[PCT["), 1u);
    EXPECT_EQ(CountLines(log, "SN=1,"), 1u);

    // More than 2 seconds later the next drop is logged with the count of the silent ones.
    clock.Advance(seconds(3));
    // This pushes out 3. Its line also reports the one silent drop, that of 2.
    filter->ApplyFilter(tavrin::pipeline::test::MakeControl(203, ControlPayloadType::kRequestKeyFrame),
                        recorder_.Sink());
    EXPECT_EQ(CountLines(log, "Overflow: ["), 2u);
    EXPECT_EQ(CountLines(log, " -- dropped [1] such message(s) in the past [2s]"), 1u);

    recorder_.Open();
    // The gate payload plus the 200 that survived, 4 to 203; the gate payload stands at index 0,
    // so 4 is expected at index 1.
    ASSERT_TRUE(recorder_.WaitForCount(201));
    const auto sequenceNumbers = recorder_.SequenceNumbers();
    EXPECT_EQ(sequenceNumbers[1], 4u);
    EXPECT_EQ(sequenceNumbers.back(), 203u);
}

TEST_F(ProducerConsumerThreadFilterTest, SizeManagedQueueDropsItsEarliestAtTheChosenLevel) {
    struct Case {
        logging::LogLevel level;
        size_t lines;
    };
    // The same drop happens in both cases. The level decides whether the captured log receives a
    // line for it.
    for (const Case& c : {Case{logging::LogLevel::Info, 1}, Case{logging::LogLevel::Trace, 0}}) {
        SCOPED_TRACE(test::Printed(c.level));
        tavrin::test::CapturingLogSink log;
        // A recorder of its own for each case, because a gate can be used once.
        Recorder recorder;
        auto filter =
            Builder()
                .SetQueueSizeManager(std::make_shared<TotalDurationBasedBufferSizeManager>(microseconds(60000)))
                .SetDroppedPacketLogLevel(c.level)
                .BuildFilter();
        filter->ApplyFilter(MakeMedia(kGate), recorder.Sink());
        ASSERT_TRUE(recorder.WaitAtGate());
        // The gate payload has left the queue and no longer counts, so 1 to 3 fill the 60000us
        // exactly. Adding 4 would make 80000us, so 1 is dropped and 2, 3 and 4 remain.
        for (uint64_t i = 1; i <= 4; ++i) {
            filter->ApplyFilter(MakeMedia(i), recorder.Sink());
        }
        EXPECT_EQ(CountLines(log,
                             "error: [Estimated total duration [80000us] would exceed max total duration "
                             "[60000us]]"),
                  c.lines);
        recorder.Open();
        ASSERT_TRUE(recorder.WaitForCount(4));
        EXPECT_EQ(recorder.SequenceNumbers(), (std::vector<uint64_t>{kGate, 2, 3, 4}));
        // Waits for the consumer thread while the local recorder still exists; TearDown would come
        // too late for it.
        filter->Stop();
    }
}

TEST_F(ProducerConsumerThreadFilterTest, PauseHoldsPayloadsUntilResume) {
    tavrin::test::CapturingLogSink log;
    auto filter = Build();
    // Resume on a running filter and a second Pause change nothing and must log nothing, so the
    // counts below stay at 0 and 1.
    filter->Resume();
    EXPECT_EQ(CountLines(log, ": resuming"), 0u);
    filter->Pause();
    filter->Pause();
    EXPECT_EQ(CountLines(log, ", paused=true]: paused"), 1u);
    // More than the 16 messages the consumer takes at once, so the order is checked across several
    // batches.
    for (uint64_t i = 1; i <= 40; ++i) {
        filter->ApplyFilter(MakeMedia(i), recorder_.Sink());
    }
    // There is no event to wait for when nothing should happen; the pause gives a wrongly
    // delivered payload time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder_.Count(), 0u);
    filter->Resume();
    EXPECT_EQ(CountLines(log, ", paused=false]: resuming"), 1u);
    ASSERT_TRUE(recorder_.WaitForCount(40));
    const auto sequenceNumbers = recorder_.SequenceNumbers();
    for (size_t i = 0; i < sequenceNumbers.size(); ++i) {
        EXPECT_EQ(sequenceNumbers[i], i + 1);
    }
}

TEST_F(ProducerConsumerThreadFilterTest, ResetWhilePausedDiscardsWhatWasQueued) {
    tavrin::test::CapturingLogSink log;
    auto filter = Build();
    filter->Pause();
    // With up to 16 taken at once, some payloads may already sit in the consumer's held batch
    // while the rest are still queued; the reset has to discard both groups.
    for (uint64_t i = 1; i <= 20; ++i) {
        filter->ApplyFilter(MakeMedia(i), recorder_.Sink());
    }
    filter->Reset();
    EXPECT_EQ(CountLines(log, ": reset"), 1u);
    filter->Resume();
    filter->ApplyFilter(MakeMedia(21), recorder_.Sink());
    ASSERT_TRUE(recorder_.WaitForCount(1));
    // Payload 21 alone must arrive. The extra wait gives any payload that survived the reset time
    // to be recorded before the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{21});
}

TEST_F(ProducerConsumerThreadFilterTest, PauseAfterAnEarlierResetDropsNothing) {
    auto filter = Build();
    filter->Reset();
    filter->Pause();
    filter->ApplyFilter(MakeMedia(1), recorder_.Sink());
    // Let the consumer take the payload into its pause wait, where a stale reset would drop it.
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] { return test::Printed(*filter).find("UseSizeManagedLockingStdContainer[Size=0") != std::string::npos; }));
    // An empty queue proves that the payload was taken, not that the consumer has already reached
    // its pause wait; the sleep covers that gap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    filter->Resume();
    ASSERT_TRUE(recorder_.WaitForCount(1));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{1});
}

TEST_F(ProducerConsumerThreadFilterTest, StoppedFilterDiscardsSilentlyAndRestarts) {
    tavrin::test::CapturingLogSink log;
    auto filter = Build();
    filter->Stop();
    // Stop and Start are each called twice to show that repeating them has no further effect.
    filter->Stop();
    filter->ApplyFilter(MakeMedia(1), recorder_.Sink());
    // Dispatched work must be discarded by a stopped filter in the same way as an applied payload,
    // and neither may be logged as an overflow.
    filter->GetPayloadProcessorDispatcher()->Dispatch(std::make_shared<DispatchOnDedicatedThreadWorker>(), MakeMedia(2),
                                                      recorder_.Sink());
    EXPECT_EQ(CountLines(log, "Overflow"), 0u);
    filter->Start();
    filter->Start();
    filter->ApplyFilter(MakeMedia(3), recorder_.Sink());
    ASSERT_TRUE(recorder_.WaitForCount(1));
    // Gives payloads 1 and 2 time to appear in case the restart brought them back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{3});
}

TEST_F(ProducerConsumerThreadFilterTest, ThrowingSinkIsLoggedAndTheConsumerGoesOn) {
    tavrin::test::CapturingLogSink log;
    auto filter = Build();
    const tavrin::pipeline::test::SharedSink throwing(
        [](tavrin::pipeline::test::SharedFlow) { throw std::runtime_error("sink failed"); });
    filter->ApplyFilter(MakeMedia(1), throwing);
    // A default-constructed sink follows the throwing one; neither may keep payload 3 from
    // arriving.
    filter->ApplyFilter(MakeMedia(2), tavrin::pipeline::test::SharedSink());
    filter->ApplyFilter(MakeMedia(3), recorder_.Sink());
    ASSERT_TRUE(recorder_.WaitForCount(1));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{3});
    // Payload 3 comes after the failure on the same consumer thread, so once it has been recorded
    // the line about the exception has been written too.
    EXPECT_TRUE(log.Contains("] threw [sink failed], this: [PCTFilter["));
    for (const auto& line : log.Lines()) {
        if (line.message.find("threw [sink failed]") != std::string::npos) {
            EXPECT_EQ(line.level, static_cast<int>(logging::LogLevel::Error));
        }
    }
}

TEST_F(ProducerConsumerThreadFilterTest, NullInputIsRefusedOnTheCallersThread) {
    auto filter = Build();
    // The exception reaches the caller directly, so nothing is queued for the consumer. Payload 2
    // below shows that the filter still works after all three refusals.
    EXPECT_THROW(filter->ApplyFilter(nullptr, recorder_.Sink()), system::TavrinException);
    EXPECT_THROW(filter->GetPayloadProcessorDispatcher()->Dispatch(nullptr, MakeMedia(1), recorder_.Sink()),
                 system::TavrinException);
    EXPECT_THROW(filter->GetPayloadProcessorDispatcher()->Dispatch(std::make_shared<DispatchOnDedicatedThreadWorker>(),
                                                                   nullptr, recorder_.Sink()),
                 system::TavrinException);
    filter->ApplyFilter(MakeMedia(2), recorder_.Sink());
    ASSERT_TRUE(recorder_.WaitForCount(1));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{2});
}

// Processes dispatched payloads on the consumer thread, recording where it ran.
class RecordingProcessor : public IPayloadProcessor {
public:
    void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                const tavrin::pipeline::test::SharedSink& sink) override {
        // A plain field written before the sink is called. The recorder's mutex, taken in the sink
        // and again when the test counts, makes the value visible to the test thread.
        thread = std::this_thread::get_id();
        ++calls;
        sink(payload);
    }
    std::atomic<int> calls{0};
    std::thread::id thread;
};

TEST_F(ProducerConsumerThreadFilterTest, DispatchedWorkRunsInQueueOrderOnTheConsumerThread) {
    auto filter = Build();
    auto processor = std::make_shared<RecordingProcessor>();
    HoldConsumer(filter.get());
    filter->ApplyFilter(MakeMedia(1), recorder_.Sink());
    // Sent between two ordinary payloads to show that dispatched work shares their queue. Payloads
    // 1 and 3 go through the filter's own worker, so the processor is called once.
    filter->GetPayloadProcessorDispatcher()->Dispatch(processor, MakeMedia(2), recorder_.Sink());
    filter->ApplyFilter(MakeMedia(3), recorder_.Sink());
    recorder_.Open();
    ASSERT_TRUE(recorder_.WaitForCount(4));
    EXPECT_EQ(recorder_.SequenceNumbers(), (std::vector<uint64_t>{kGate, 1, 2, 3}));
    EXPECT_EQ(processor->calls.load(), 1);
    EXPECT_EQ(processor->thread, recorder_.Threads().front());
}

// Holds payloads until the consumer asks for overdue ones; counts the calls it gets.
class HoldingWorker : public IBufferWorker {
public:
    explicit HoldingWorker(bool schedule) : schedule_(schedule) {}

    void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                const tavrin::pipeline::test::SharedSink& sink) override {
        held_.emplace_back(payload, sink);
    }
    bool ShouldScheduleOverDuePayloadDelegate() const override { return schedule_; }
    void SendOverduePayloads() override {
        ++sends;
        for (const auto& entry : held_) {
            entry.second(entry.first);
        }
        held_.clear();
    }
    // Zero means that something is due right now and none that nothing is waiting, so held
    // payloads are asked for without delay.
    boost::optional<microseconds> GetTimeUntilNextOverduePayload() const override {
        ++queries;
        return held_.empty() ? boost::none : boost::make_optional(microseconds(0));
    }
    void SetStoppedConditionVariable(
        const std::shared_ptr<tavrin::threading::IStopConditionVariable>& stopCondition) override {
        stopConditionSet = stopCondition != nullptr;
    }
    void Print(std::ostream* stream) const override { *stream << "HoldingWorker[]"; }

    std::atomic<int> sends{0};
    mutable std::atomic<int> queries{0};
    std::atomic<bool> stopConditionSet{false};

private:
    const bool schedule_;
    // Has no lock of its own, so storing and sending must happen on one thread.
    std::vector<std::pair<std::shared_ptr<Payload>, tavrin::pipeline::test::SharedSink>> held_;
};

TEST_F(ProducerConsumerThreadFilterTest, OverduePayloadDelegateRunsOnlyWhenTheWorkerAsks) {
    for (const bool schedule : {true, false}) {
        SCOPED_TRACE(schedule);
        Recorder recorder;
        auto worker = std::make_shared<HoldingWorker>(schedule);
        auto filter = Builder().SetBufferWorker(worker).BuildFilter();
        // The worker has to receive its stop condition while the filter is being built, before the
        // first payload.
        EXPECT_TRUE(worker->stopConditionSet.load());
        filter->ApplyFilter(MakeMedia(1), recorder.Sink());
        filter->ApplyFilter(MakeMedia(2), recorder.Sink());
        if (schedule) {
            ASSERT_TRUE(recorder.WaitForCount(2));
            EXPECT_EQ(recorder.SequenceNumbers(), (std::vector<uint64_t>{1, 2}));
            // The two payloads may go out in one call or in two, depending on when the consumer
            // asks, so one call is the lower limit.
            EXPECT_GE(worker->sends.load(), 1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(recorder.Count(), 0u);
            EXPECT_EQ(worker->sends.load(), 0);
            // Without the flag the worker must not even be asked for the time of its next overdue
            // payload.
            EXPECT_EQ(worker->queries.load(), 0);
        }
        // Ends the consumer before the local recorder is destroyed, since the payloads' sinks
        // point to it.
        filter->Stop();
    }
}

TEST_F(ProducerConsumerThreadFilterTest, FilterDroppedDuringABatchEndsOnItsConsumerThread) {
    // Not passed through Keep: the fixture's copy would hold the filter alive, and weakFilter
    // would never expire.
    auto filter = Builder().BuildFilter();
    const std::weak_ptr<ProducerConsumerThreadFilter> weakFilter = filter;
    // The gate payload is applied alone and makes up the running batch, so the 100 that follow
    // stay in the queue and are the ones to be discarded.
    HoldConsumer(filter.get());
    for (uint64_t i = 1; i <= 100; ++i) {
        filter->ApplyFilter(MakeMedia(i), recorder_.Sink());
    }
    filter.reset();
    recorder_.Open();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return weakFilter.expired(); }));
    // The batch under way is finished; what was still queued is discarded.
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{kGate});
    // The consumer thread ended detached: the test ends once it has released everything.
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(recorder_.Threads().front()));
}

// The pause wait holds the batch, not the filter: a filter released while paused goes at once, its held
// payloads with it, and its consumer thread ends.
TEST_F(ProducerConsumerThreadFilterTest, FilterReleasedWhilePausedGoesAndItsConsumerThreadEnds) {
    // Left out of the fixture's list as well, so that the reset below releases the last reference
    // held by the test.
    auto filter = Builder().BuildFilter();
    const std::weak_ptr<ProducerConsumerThreadFilter> weakFilter = filter;
    filter->ApplyFilter(MakeMedia(1), recorder_.Sink());
    // Lets one payload through before the pause, so that the recorder knows the consumer's thread
    // id, which is needed at the end.
    ASSERT_TRUE(recorder_.WaitForCount(1));
    filter->Pause();
    filter->ApplyFilter(MakeMedia(2), recorder_.Sink());
    // An empty queue means that the consumer has taken payload 2 into its batch, where the pause
    // holds it.
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] { return test::Printed(*filter).find("UseSizeManagedLockingStdContainer[Size=0") != std::string::npos; }));
    filter.reset();
    // Resume is not called, so the filter has to go while still paused; payload 2 goes with it and
    // never reaches the recorder.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakFilter.expired(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(recorder_.Threads().front()));
    EXPECT_EQ(recorder_.SequenceNumbers(), std::vector<uint64_t>{1});
}

}  // namespace
}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
