/*
 * Checks the dispatcher for the main queue and the one backed by a pool of worker threads. The
 * main queue has no thread of its own: work waits there until the owning thread pumps it, so those
 * tests call RunPending, RunFor or Run themselves. The concurrent dispatcher is driven by its
 * controls, in the order Start, Stop, WaitOnExit, and its tests use promises, atomics and timed
 * waits to learn what the workers did. In both, Dispatch may run work inline on the dispatcher's
 * own thread.
 */
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/IDispatcherFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

class MainQueueDispatcherTest : public ::testing::Test {
protected:
    // The queue is shared by the whole process, so each test first claims it for its thread and
    // then runs whatever an earlier test left behind. Binding comes first because pumping from a
    // thread that does not own the queue throws.
    void SetUp() override {
        apple::MainQueue::Instance().BindToCallingThread();
        apple::MainQueue::Instance().RunPending();
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<IDispatcher> dispatcher_ = services_.dispatcherFactory->CreateGuiThreadDispatcher();
    std::vector<std::string> ran_;
};

TEST_F(MainQueueDispatcherTest, DispatchOnTheMainThreadRunsInlineAndPostRunsAfterTheCurrentItem) {
    EXPECT_TRUE(dispatcher_->RunningInThisThread());
    dispatcher_->Post(
        [this] {
            // Already on the main thread, so this runs before the next line, while the Post below
            // it waits for a later pump.
            dispatcher_->Dispatch([this] { ran_.push_back("dispatched"); }, "inner");
            dispatcher_->Post([this] { ran_.push_back("posted"); }, "inner");
            ran_.push_back("outer returned");
        },
        "outer");
    EXPECT_TRUE(ran_.empty()) << "Post never runs inside the call";
    // The pump runs only "outer", although that item queues another one meanwhile; the new item is
    // left for the second call.
    EXPECT_EQ(apple::MainQueue::Instance().RunPending(), 1u) << "work queued by an item runs on a later pump";
    EXPECT_EQ(apple::MainQueue::Instance().RunPending(), 1u);
    EXPECT_EQ(ran_, (std::vector<std::string>{"dispatched", "outer returned", "posted"}));
}

TEST_F(MainQueueDispatcherTest, WorkFromOtherThreadsRunsOnTheMainThreadInOrder) {
    std::vector<std::thread::id> threads;
    std::thread other([&] {
        EXPECT_FALSE(dispatcher_->RunningInThisThread());
        for (int i = 0; i < 3; ++i) {
            // Called away from the main thread, Dispatch cannot run inline and queues the work
            // instead. The list is still empty after the join, which shows that it did not wait
            // for the work either.
            dispatcher_->Dispatch(
                [this, i, &threads] {
                    ran_.push_back(std::to_string(i));
                    threads.push_back(std::this_thread::get_id());
                },
                "from other thread");
        }
    });
    other.join();
    EXPECT_TRUE(ran_.empty());
    apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(1));
    EXPECT_EQ(ran_, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    EXPECT_EQ(dispatcher_->GetDispatcherId(), dispatcher_.get());
    std::ostringstream printed;
    dispatcher_->Print(&printed);
    EXPECT_EQ(printed.str(), "MainQueueDispatcher[]");
}

TEST_F(MainQueueDispatcherTest, FailingWorkIsLoggedAndTheQueueGoesOn) {
    tavrin::test::CapturingLogSink sink;
    dispatcher_->Post([] { throw std::runtime_error("ui failure"); }, "thrower");
    // An empty function must not stop the queue. It counts as an item, as does the one that
    // throws, so the pump reports 3.
    dispatcher_->Post(std::function<void()>(), "empty");
    dispatcher_->Post([this] { ran_.push_back("after"); }, "after");
    EXPECT_EQ(apple::MainQueue::Instance().RunPending(), 3u);
    EXPECT_EQ(ran_, (std::vector<std::string>{"after"}));
    EXPECT_TRUE(sink.Contains("Work on the main queue threw [ui failure]"));
}

TEST_F(MainQueueDispatcherTest, RunReturnsWhenStopped) {
    // Stop is posted as work, so it is called on the main thread from within Run. If it is queued
    // before Run begins, it stays there until Run takes it.
    std::thread stopper([this] { dispatcher_->Post([] { apple::MainQueue::Instance().Stop(); }, "stop"); });
    apple::MainQueue::Instance().Run();
    stopper.join();
    // The queue is still bound to the test's thread, so pumping it from another one must throw.
    std::thread notOwner([] { EXPECT_ANY_THROW(apple::MainQueue::Instance().RunPending()); });
    notOwner.join();
}

class ConcurrentDispatcherTest : public ::testing::Test {
protected:
    // The flag appears in the printed text as RunInstantlyIfCalledOnDispatcherThread=1. No worker
    // runs until the test calls Start on the returned controls.
    std::shared_ptr<IDispatcherWithControls<IDispatcher>> Create(size_t threads) {
        return services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(threads, true);
    }

    // Waits until `count` work items are running at the same time, or the time-out passes.
    static bool RunConcurrently(const std::shared_ptr<IDispatcher>& dispatcher, int count) {
        std::atomic<int> running{0};
        std::atomic<bool> reached{false};
        std::atomic<int> finished{0};
        for (int i = 0; i < count; ++i) {
            dispatcher->Post(
                [&] {
                    // Only the item that brings the number up to `count` sets the flag. The others
                    // keep their threads occupied until then, so with too few threads the number
                    // is never reached.
                    if (++running == count) {
                        reached = true;
                    }
                    // Seconds, for a loaded machine; an item that ends before the others start leaves
                    // the count short of `count`.
                    tavrin::test::WaitUntil([&] { return reached.load(); });
                    --running;
                    ++finished;
                },
                "concurrent");
        }
        // The items refer to this function's local variables, so it waits for all of them before
        // it returns. The limit grows with the count: 2 items get 30 seconds.
        tavrin::test::WaitUntil([&] { return finished == count; }, std::chrono::seconds(10 * count + 10));
        return reached;
    }

    tavrin::test::ThreadingTestServices services_;
};

TEST_F(ConcurrentDispatcherTest, WorkerThreadsAreNamedAfterTheDispatcher) {
    auto controls = Create(3);
    auto dispatcher = controls->GetDispatcher();
    std::ostringstream printed;
    dispatcher->Print(&printed);
    EXPECT_NE(printed.str().find("ConcurrentDispatcher[This="), std::string::npos);
    EXPECT_NE(printed.str().find(", IoService=IoService["), std::string::npos);
    // 43 is the length of the expected ending: 2 characters for the comma and space, 38 for the
    // name and 3 for "=1]". Changing that text means changing the number.
    EXPECT_EQ(printed.str().substr(printed.str().size() - 43), ", RunInstantlyIfCalledOnDispatcherThread=1]");

    controls->Start();
    std::mutex mutex;
    std::set<std::string> names;
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) {
        dispatcher->Post(
            [&] {
                {
                    // The inner block releases the lock before the wait below, whose condition
                    // takes the same mutex again.
                    std::lock_guard<std::mutex> lock(mutex);
                    names.insert(Thread::GetThreadNameWithId(std::this_thread::get_id()));
                }
                // Holds this worker until three names are known. Otherwise one quick worker could
                // take all three items, and the other names would be missing.
                tavrin::test::WaitUntil(
                    [&] {
                        std::lock_guard<std::mutex> lock(mutex);
                        return names.size() == 3;
                    },
                    std::chrono::milliseconds(500));
                ++done;
            },
            "name");
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return done == 3; }));
    std::set<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        std::ostringstream name;
        // A worker's name is the dispatcher's printed text followed by its index, from 0 to 2.
        name << printed.str() << " - Run Index=[" << i << "]";
        expected.insert(name.str());
    }
    EXPECT_EQ(names, expected);
    controls->Stop();
    controls->WaitOnExit();
}

TEST_F(ConcurrentDispatcherTest, RunsAgainAfterStopAndStart) {
    auto controls = Create(2);
    auto dispatcher = controls->GetDispatcher();
    EXPECT_FALSE(dispatcher->IsThreadSafe());
    for (int round = 0; round < 2; ++round) {
        controls->Start();
        // Start and Stop are each called twice to show that a repeated call does no harm.
        controls->Start();
        EXPECT_TRUE(RunConcurrently(dispatcher, 2)) << "two items run at the same time on two threads";
        std::promise<bool> inside;
        // The same question is asked on a worker, where the answer is true, and on the test's
        // thread, where it is false.
        dispatcher->Post([&] { inside.set_value(dispatcher->RunningInThisThread()); }, "inside");
        EXPECT_TRUE(inside.get_future().get());
        EXPECT_FALSE(dispatcher->RunningInThisThread());
        controls->Stop();
        controls->Stop();
        // All loops have to be finished before the next round starts them again.
        controls->WaitOnExit();
    }
}

TEST_F(ConcurrentDispatcherTest, OneThreadIsThreadSafeAndDispatchRunsInlineOnIt) {
    auto controls = Create(1);
    auto dispatcher = controls->GetDispatcher();
    EXPECT_TRUE(dispatcher->IsThreadSafe());
    controls->Start();
    std::promise<std::vector<std::string>> order;
    dispatcher->Post(
        [&] {
            std::vector<std::string> ran;
            // `ran` is a local variable captured by reference, which works only because Dispatch
            // runs the work before it returns. Had it been queued, "inline" would be missing from
            // the result.
            dispatcher->Dispatch([&ran] { ran.push_back("inline"); }, "inline");
            ran.push_back("outer");
            order.set_value(ran);
        },
        "outer");
    EXPECT_EQ(order.get_future().get(), (std::vector<std::string>{"inline", "outer"}));
    controls->Stop();
    controls->WaitOnExit();
}

TEST_F(ConcurrentDispatcherTest, ZeroThreadsStartsNothing) {
    auto controls = Create(0);
    const auto dispatcher = controls->GetDispatcher();
    EXPECT_FALSE(dispatcher->IsThreadSafe());
    // Shared ownership lets the queued items hold the counter themselves: they never run in this
    // test and may outlive its local variables.
    const auto ran = std::make_shared<std::atomic<int>>(0);
    dispatcher->Post([ran] { ++*ran; }, "queued before the start");
    controls->Start();
    dispatcher->Post([ran] { ++*ran; }, "queued after the start");
    // No loop to wait for: returns at once.
    controls->WaitOnExit();
    // A worker would have started (every thread of the factory runs through the signal catcher) and
    // taken the queued work within moments.
    EXPECT_FALSE(tavrin::test::WaitUntil([&] { return ran->load() != 0 || services_.signalCatcher->runs.load() != 0; },
                                         std::chrono::milliseconds(200)));
    EXPECT_EQ(services_.signalCatcher->runs.load(), 0);
    controls->Stop();
    EXPECT_EQ(ran->load(), 0);
}

TEST_F(ConcurrentDispatcherTest, WaitOnExitWaitsForEveryLoop) {
    auto controls = Create(2);
    auto dispatcher = controls->GetDispatcher();
    controls->Start();
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> busy;
    dispatcher->Post(
        [&busy, released] {
            busy.set_value();
            released.wait();
        },
        "busy");
    // Makes sure that a worker is inside the item before Stop is called; otherwise the loops could
    // exit without ever taking it.
    busy.get_future().wait();
    controls->Stop();
    std::atomic<bool> exited{false};
    std::thread waiter([&] {
        controls->WaitOnExit();
        exited = true;
    });
    // Gives the waiter time to return too early, which the next check would notice. The item stays
    // blocked until the release below, so a correct wait cannot end before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(exited) << "one loop still runs its work";
    release.set_value();
    waiter.join();
    EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
