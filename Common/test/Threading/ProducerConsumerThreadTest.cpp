/*
 * Runs real consumer threads and checks how they batch, stop, restart, report overflow, wait, run
 * scheduled delegates and hand items on to one another. Items enter through Produce, and the
 * consumer function given to Start receives them in batches on the other thread, so the tests poll
 * with WaitUntil or block on promises before they look at results. Recorder makes the timing
 * controllable: its consumer stops at a "gate" item, the test fills the queue meanwhile, and
 * OpenGate lets consumption go on. The order is therefore produce "gate", WaitAtGate, produce the
 * rest, OpenGate, and only then wait for a stop to finish.
 */
#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

using Container =
    ProducerConsumerThreadPolicies::UseLockingStdContainer<std::string,
                                                           ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
using Pct = ProducerConsumerThread<std::string, Container>;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A consumer that records its batches and can be held on a gate item.
class Recorder {
public:
    // The returned function keeps a pointer to this Recorder, which therefore has to outlive the
    // thread's use of it.
    Pct::ConsumerFunction Consumer() {
        return [this](std::vector<std::string>* batch) {
            // Looks at the first item alone, so "gate" has to lead its batch. It may be consumed
            // once per Recorder, because a second set_value on the promise throws.
            if (batch->front() == "gate") {
                gateReached_.set_value();
                // Waits before taking the mutex, so that Batches can still be called while the
                // consumer is held.
                gate_.wait();
            }
            std::lock_guard<std::mutex> lock(mutex_);
            batches_.push_back(*batch);
        };
    }

    // A promise gives out its future once, so this can be called a single time per Recorder; the
    // same goes for OpenGate and its set_value.
    void WaitAtGate() { gateReached_.get_future().wait(); }
    void OpenGate() { open_.set_value(); }

    std::vector<std::vector<std::string>> Batches() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return batches_;
    }

    // Counts on the copy from Batches and takes no lock itself: locking the non-recursive mutex
    // here around that call would deadlock.
    size_t ItemCount() const {
        size_t count = 0;
        for (const auto& batch : Batches()) {
            count += batch.size();
        }
        return count;
    }

private:
    std::promise<void> gateReached_;
    std::promise<void> open_;
    // Members are initialized in the order of declaration, so open_ has to stay above this line.
    std::shared_future<void> gate_ = open_.get_future().share();
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> batches_;
};

class ProducerConsumerThreadTest : public ::testing::Test {
protected:
    std::shared_ptr<Pct> Create(const std::string& name, size_t capacity, size_t maxMsgToConsumeAtOnce) {
        return services_.producerConsumerThreadFactory->CreateProducerConsumerThread<std::string>(
            name, std::make_shared<Container>(capacity), maxMsgToConsumeAtOnce);
    }

    // As a fixture member it is destroyed after the test body's locals, so the services outlast
    // the threads the test holds.
    tavrin::test::ThreadingTestServices services_;
};

// Before a start, Produce refuses items without touching the queue. Two items for a capacity of 1
// make this visible: had they been queued, the second would have raised an overflow event or a
// warning, and the size would not print as 0/1.
TEST_F(ProducerConsumerThreadTest, NeverStartedDropsEverythingSilently) {
    tavrin::test::CapturingLogSink sink;
    auto pct = Create("idle", 1, 1);
    int events = 0;
    auto listener = pct->GetOverflowEventHandler()->AddListener(
        [&events](const std::string&, const std::string&, const std::shared_ptr<Pct>&) {
            ++events;
            return true;
        },
        "count");
    EXPECT_FALSE(pct->Produce("a"));
    EXPECT_FALSE(pct->Produce("b"));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(sink.Lines().empty());
    std::ostringstream printed;
    pct->Print(&printed);
    EXPECT_EQ(printed.str(),
              "PCT[Name=idle, IsStarted=0, StopReq=0, Thread=N/A, MaxMsgToConsumeAtOnce=1, "
              "UseLockingStdContainer[Size=0/1]]");
}

TEST_F(ProducerConsumerThreadTest, BatchesFollowQueueOrderAndTheBatchLimit) {
    // A limit of 1 gives single-item batches, and 64 shows both a full batch and a remainder.
    for (const size_t maxAtOnce : {size_t{1}, size_t{64}}) {
        Recorder recorder;
        auto pct = Create("batches", 1000, maxAtOnce);
        pct->Start(recorder.Consumer());
        // Travels alone as the first batch and keeps the consumer busy, so all 100 numbers are
        // queued before any of them is taken.
        pct->Produce("gate");
        recorder.WaitAtGate();
        for (int i = 0; i < 100; ++i) {
            pct->Produce(std::to_string(i));
        }
        recorder.OpenGate();
        // The 100 numbers and the gate item.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.ItemCount() == 101; }));
        const auto batches = recorder.Batches();
        std::vector<std::string> flat;
        // Batch 0 is the gate item, which is not part of the checked sequence.
        for (size_t index = 1; index < batches.size(); ++index) {
            EXPECT_LE(batches[index].size(), maxAtOnce);
            flat.insert(flat.end(), batches[index].begin(), batches[index].end());
        }
        ASSERT_EQ(flat.size(), 100u);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(flat[i], std::to_string(i));
        }
        // With 100 items waiting, the first take is cut at 64 and the next gets the remaining 36;
        // the gate's batch makes three.
        if (maxAtOnce == 64) {
            ASSERT_EQ(batches.size(), 3u);
            EXPECT_EQ(batches[1].size(), 64u);
            EXPECT_EQ(batches[2].size(), 36u);
        }
    }
}

TEST_F(ProducerConsumerThreadTest, StopDiscardsQueuedItemsAndRestartServesAgain) {
    Recorder recorder;
    auto pct = Create("restart", 100, 1);
    std::atomic<int> exits{0};
    pct->AddThreadExitHandler([&exits] { ++exits; });
    pct->Start(recorder.Consumer());
    pct->Produce("gate");
    recorder.WaitAtGate();
    pct->Produce("queued-at-stop");
    // Stop waits for the consumer, which is held at the gate, so calling it on this thread would
    // never get as far as OpenGate.
    std::thread stopper([&pct] { pct->Stop(); });
    // Without this wait "during-stop" might be produced before the stop has begun, and would then
    // test nothing new.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::ostringstream printed;
        pct->Print(&printed);
        return printed.str().find("StopReq=1") != std::string::npos;
    }));
    EXPECT_TRUE(pct->Produce("during-stop")) << "the stop body still takes items, to discard them";
    recorder.OpenGate();
    stopper.join();
    EXPECT_FALSE(pct->IsStarted());
    // Can be read without polling, since Stop returns only after the thread has ended and its exit
    // handlers have run.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(pct->Produce("while-stopped"));

    pct->Start(recorder.Consumer());
    pct->Produce("after-restart");
    // Exactly two batches, the gate and the item produced after the restart, show that neither
    // "queued-at-stop" nor "during-stop" was kept for the second run.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Batches().size() == 2; }));
    EXPECT_EQ(recorder.Batches()[0], (std::vector<std::string>{"gate"}));
    EXPECT_EQ(recorder.Batches()[1], (std::vector<std::string>{"after-restart"}));
    pct->Stop();
    EXPECT_EQ(exits, 2) << "each thread end runs the exit handlers once";
}

TEST_F(ProducerConsumerThreadTest, StopFromTheConsumerReturnsAtOnce) {
    auto pct = Create("self-stop", 10, 1);
    std::promise<void> stopped;
    pct->Start([&pct, &stopped](std::vector<std::string>*) {
        // Runs on the consumer thread itself, so Stop must not wait for that thread to end: it
        // would be waiting for itself.
        pct->Stop();
        stopped.set_value();
    });
    pct->Produce("stop");
    // The promise is set after Stop has returned, so a Stop that blocks shows up as a timeout
    // here.
    EXPECT_EQ(stopped.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(pct->IsStarted());

    // A start right after waits for the old consumer thread to end instead of sharing its state.
    Recorder recorder;
    pct->Start(recorder.Consumer());
    pct->Produce("next");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return recorder.ItemCount() == 1; }));
    // Needed before the test ends: recorder is declared after pct and so destroyed first, while
    // the running consumer still points to it.
    pct->Stop();
}

TEST_F(ProducerConsumerThreadTest, ThrowingConsumerIsLoggedAndTheThreadKeepsServing) {
    tavrin::test::CapturingLogSink sink;
    auto pct = Create("thrower", 10, 1);
    std::atomic<int> consumed{0};
    pct->Start([&consumed](std::vector<std::string>* batch) {
        // Counted before the throw, so the failing batch counts too. Reaching 2 means that the
        // thread survived "bad" and went on to "good"; the batch limit of 1 keeps the two apart.
        ++consumed;
        if (batch->front() == "bad") {
            throw std::runtime_error("bad item");
        }
    });
    pct->Produce("bad");
    pct->Produce("good");
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return consumed == 2; }));
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return sink.Contains("Consumer of PCT [thrower] threw [bad item]"); }));
    pct->Stop();
}

TEST_F(ProducerConsumerThreadTest, EmptyConsumerFailsToStart) {
    auto pct = Create("empty", 10, 1);
    try {
        pct->Start(nullptr);
        FAIL();
    } catch (const system::TavrinException& e) {
        // The message embeds the printed state, and IsStarted=0 in it shows that the start was
        // refused before the state changed. The rest of the printout is left unchecked.
        EXPECT_NE(std::string(e.what()).find("Cannot start with a null consumer on PCT [PCT[Name=empty, IsStarted=0"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(pct->IsStarted());
}

TEST_F(ProducerConsumerThreadTest, OverflowGoesToTheEventOrToAThrottledWarning) {
    tavrin::test::CapturingLogSink sink;
    Recorder recorder;
    auto pct = Create("overflow", 1, 1);
    pct->Start(recorder.Consumer());
    pct->Produce("gate");
    recorder.WaitAtGate();
    // The gate item is already with the consumer, so the single slot is free and "a" fits without
    // overflow.
    pct->Produce("a");
    pct->Produce("b");  // drops "a"
    pct->Produce("c");  // drops "b", within the warning's window
    int warnings = 0;
    for (const auto& line : sink.Lines()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.message.rfind(
                "Overflow at PCT with error message [Queue size [1] >= max size [1]], this: [PCT[Name=overflow", 0) ==
            0) {
            ++warnings;
        }
    }
    // Two items were dropped with no listener present, but the second drop fell within the
    // throttle window.
    EXPECT_EQ(warnings, 1);

    std::vector<std::string> dropped;
    std::shared_ptr<Pct> reported;
    auto listener = pct->GetOverflowEventHandler()->AddListener(
        [&](const std::string& item, const std::string& text, const std::shared_ptr<Pct>& source) {
            dropped.push_back(item + "|" + text);
            reported = source;
            return true;
        },
        "record");
    // Pushes out "c", the one item left in the queue. The result is checked at once, so the
    // listener has to run inside Produce, on this thread.
    pct->Produce("d");
    EXPECT_EQ(dropped, (std::vector<std::string>{"c|Queue size [1] >= max size [1]"}));
    EXPECT_EQ(reported, pct);
    // The gate has to open before Stop, which waits for the held consumer.
    recorder.OpenGate();
    pct->Stop();
}

TEST_F(ProducerConsumerThreadTest, WaitForStopEndsByTimeUnblockOrStop) {
    auto pct = Create("waiter", 10, 1);
    std::promise<std::vector<WaitForStopEndedReason>> results;
    std::promise<void> waiting;
    pct->Start([&](std::vector<std::string>*) {
        std::vector<WaitForStopEndedReason> reasons;
        reasons.push_back(pct->WaitForStop(microseconds(1000)));
        // Called while nobody waits, so the request has to be remembered: otherwise the next wait
        // would last its full ten seconds and report TimedOut.
        pct->UnblockWaitingThreads();
        reasons.push_back(pct->WaitForStop(std::chrono::seconds(10)));
        // One unblock ends one wait. If it stayed in force, this would return Unblocked and not
        // TimedOut.
        reasons.push_back(pct->WaitForStop(microseconds(1000)));
        // Lets the test call Stop only now; an earlier stop would end one of the first three waits
        // with StopRequested.
        waiting.set_value();
        reasons.push_back(pct->WaitForStop(std::chrono::seconds(10)));
        results.set_value(reasons);
    });
    pct->Produce("go");
    waiting.get_future().wait();
    pct->Stop();
    EXPECT_EQ(
        results.get_future().get(),
        (std::vector<WaitForStopEndedReason>{WaitForStopEndedReason::TimedOut, WaitForStopEndedReason::Unblocked,
                                             WaitForStopEndedReason::TimedOut, WaitForStopEndedReason::StopRequested}));
}

TEST_F(ProducerConsumerThreadTest, ScheduledDelegateRunsWhenItsDelayIsDue) {
    auto pct = Create("delegate", 10, 1);
    pct->Start([](std::vector<std::string>*) {});
    std::atomic<int> runs{0};
    pct->ScheduleDelegate([&runs] { ++runs; }, [] { return boost::optional<microseconds>(microseconds(0)); });
    // Nothing is ever produced here, so the runs come from the schedule alone.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return runs > 10; })) << "a zero delay runs the delegate pass after pass";
    // Asks for a delegate whose delay function yields no value, while the first delegate is still
    // in place; the call must throw and not accept it.
    EXPECT_THROW(pct->ScheduleDelegate([] {}, [] { return boost::optional<microseconds>(); }), system::TavrinException);
    pct->Stop();

    // After a stop the delegate is gone; an idle thread with a 5 ms delay wakes by itself.
    pct->Start([](std::vector<std::string>*) {});
    std::atomic<int> wakes{0};
    // Counts the calls of the delay function, not the runs of the delegate: being asked four times
    // without any item produced means that the thread woke on its own.
    pct->ScheduleDelegate([] {},
                          [&wakes] {
                              ++wakes;
                              return boost::optional<microseconds>(microseconds(5000));
                          });
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return wakes >= 4; }));
    // Ends the use of wakes, which is declared after pct and therefore destroyed before it.
    pct->Stop();
}

TEST_F(ProducerConsumerThreadTest, ConcurrentProducersKeepTheirOwnOrder) {
    constexpr int kProducers = 4;
    constexpr int kItems = 500;
    // Room for all 2000 items, so nothing overflows even if the consumer never gets to run; a
    // dropped item would look like a gap in the order.
    auto pct = Create("fifo", kProducers * kItems, 8);
    std::mutex mutex;
    std::vector<int> last(kProducers, -1);
    std::atomic<int> consumed{0};
    std::atomic<int> outOfOrder{0};
    pct->Start([&](std::vector<std::string>* batch) {
        for (const auto& item : *batch) {
            // An item such as "c17" stands for producer 2 and index 17.
            const int producer = item[0] - 'a';
            const int index = std::stoi(item.substr(1));
            std::lock_guard<std::mutex> lock(mutex);
            // Demands the direct successor, since no item may be missing here: 4 then 6 counts as
            // an error just as 6 then 4 does.
            if (index != last[producer] + 1) {
                ++outOfOrder;
            }
            last[producer] = index;
            ++consumed;
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // p is captured by value, as the loop moves on while the thread is running.
        producers.emplace_back([&pct, p] {
            for (int i = 0; i < kItems; ++i) {
                pct->Produce(std::string(1, static_cast<char>('a' + p)) + std::to_string(i));
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return consumed == kProducers * kItems; }));
    EXPECT_EQ(outOfOrder, 0);
    pct->Stop();
}

// Producers wake the consumer only while it sleeps. Each item is produced the moment the consumer has
// finished the previous one, just as it marks itself sleeping and looks at the queue: a wake-up lost
// between the two leaves the item unconsumed.
template <typename Queue>
void ExpectEveryItemWakesTheFallingAsleepConsumer(tavrin::test::ThreadingTestServices& services,
                                                  std::shared_ptr<Queue> container) {
    constexpr int kItems = 2000;
    auto pct = services.producerConsumerThreadFactory->CreateProducerConsumerThread<std::string>(
        "falling-asleep", std::move(container), 1);
    std::atomic<int> consumed{0};
    pct->Start([&consumed](std::vector<std::string>* batch) { consumed.fetch_add(static_cast<int>(batch->size())); });
    // At most one item is ever queued, so no container's overflow policy comes into play.
    for (int item = 0; item < kItems; ++item) {
        pct->Produce(std::to_string(item));
        // Turns a lost wake-up into a failed check after ten seconds, where an unbounded loop
        // would hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (consumed.load() != item + 1 && std::chrono::steady_clock::now() < deadline) {
            // Yields and does not sleep, so the next item is produced as soon as possible after
            // the count changes, which is when the consumer is about to fall asleep.
            std::this_thread::yield();
        }
        ASSERT_EQ(consumed.load(), item + 1) << "item " << item << " was queued but the consumer slept on";
    }
    pct->Stop();
}

TEST_F(ProducerConsumerThreadTest, AnItemProducedAsTheConsumerFallsAsleepWakesIt) {
    // The same run covers a locking and a lock-free container, so the wake-up cannot depend on the
    // way one of them synchronizes its pushes.
    ExpectEveryItemWakesTheFallingAsleepConsumer(services_, std::make_shared<Container>(10));
    using Lockfree =
        ProducerConsumerThreadPolicies::UseLockfreeBoostContainer<std::string,
                                                                  ProducerConsumerThreadPolicies::OnOverflowDropLatest>;
    ExpectEveryItemWakesTheFallingAsleepConsumer(services_, std::make_shared<Lockfree>(10));
}

// One consumer's batch hands items to a second PCT. Handed over in a burst, the second consumer takes
// nothing before the batch ends (or, when the batch waits for stop, before that wait) and then all at once;
// handed over outside any batch, at once.
TEST_F(ProducerConsumerThreadTest, ItemsHandedOverInABatchWakeTheNextConsumerOnceAtItsEndOrBeforeItWaits) {
    enum class Then { EndBatchAfterAPause, WaitForStop };
    for (const Then then : {Then::EndBatchAfterAPause, Then::WaitForStop}) {
        SCOPED_TRACE(then == Then::WaitForStop ? "wait for stop" : "end of batch");
        // The limit of 16 is above the three items handed over, so one wake-up can deliver them as
        // one batch.
        auto downstream = Create("downstream", 10, 16);
        std::mutex mutex;
        std::vector<size_t> batchSizes;
        std::atomic<bool> upstreamDone{false};
        std::atomic<bool> takenBeforeUpstreamDone{false};
        downstream->Start([&](std::vector<std::string>* batch) {
            std::lock_guard<std::mutex> lock(mutex);
            batchSizes.push_back(batch->size());
            // Once true it stays true, so a single batch taken too early is remembered whatever
            // follows.
            takenBeforeUpstreamDone = takenBeforeUpstreamDone || !upstreamDone.load();
        });
        auto upstream = Create("upstream", 10, 1);
        upstream->Start([&](std::vector<std::string>*) {
            for (const char* item : {"a", "b", "c"}) {
                downstream->ProduceInBurst(item);
            }
            if (then == Then::WaitForStop) {
                upstream->WaitForStop(std::chrono::seconds(10));
            } else {
                // Gives the downstream thread time to take the items if it was wrongly woken
                // already; without the pause such an early wake-up could go unnoticed.
                std::this_thread::sleep_for(milliseconds(50));
            }
            upstreamDone = true;
        });
        upstream->Produce("go");
        if (then == Then::WaitForStop) {
            // Checked before Stop, because the end of the batch would release the items as well
            // and hide that the wait had not.
            EXPECT_TRUE(tavrin::test::WaitUntil([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return !batchSizes.empty();
            })) << "items handed over before the wait reached the next consumer during it";
            upstream->Stop();
        }
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return upstreamDone.load(); }));
        EXPECT_TRUE(tavrin::test::WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return !batchSizes.empty();
        }));
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(batchSizes, std::vector<size_t>{3}) << "one wake-up for the three items";
            // Waiting for stop hands the items on while the upstream batch is still running, so
            // early taking is expected there and is an error in the other case.
            EXPECT_EQ(takenBeforeUpstreamDone.load(), then == Then::WaitForStop);
        }
        upstream->Stop();

        // Not in a batch: woken at once.
        std::string outside = "outside";
        // Comes from the test's thread, where no batch end would follow to deliver a held-back
        // wake-up.
        downstream->ProduceInBurst(std::move(outside));
        EXPECT_TRUE(tavrin::test::WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return batchSizes.size() == 2;
        }));
        // The consumer refers to locals declared after downstream, which go away first at the end
        // of this pass, so the thread has to end here.
        downstream->Stop();
    }
}

TEST_F(ProducerConsumerThreadTest, ConsumerThreadIsNamedAndRunsThroughTheSignalCatcher) {
    auto pct = Create("named", 10, 1);
    std::promise<std::string> name;
    pct->Start([&name](std::vector<std::string>*) {
        // Asked from inside the consumer, because the name belongs to the thread that is running
        // it. A single item is produced, as a second set_value would throw.
        name.set_value(Thread::GetThreadNameWithId(std::this_thread::get_id()));
    });
    pct->Produce("x");
    // The thread's name is the one given to Create with "-consumer" added; get also waits until
    // the consumer has run.
    EXPECT_EQ(name.get_future().get(), "named-consumer");
    EXPECT_EQ(services_.signalCatcher->runs, 1);
    pct->Stop();
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
