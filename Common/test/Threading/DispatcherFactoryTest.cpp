#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Threading/ProducerConsumerThreadDispatch.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

using std::chrono::microseconds;

// Records the order in which work ran, from any thread.
class Journal {
public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::function<void()> Recorder(const std::string& entry) {
        return [this, entry] { Add(entry); };
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Holds a dispatcher's consumer thread inside a work item until released.
class Blocker {
public:
    std::function<void()> Work() {
        return [this] {
            reached_.set_value();
            release_.wait();
        };
    }
    void WaitUntilBlocked() { reached_.get_future().wait(); }
    void Release() { open_.set_value(); }

private:
    std::promise<void> reached_;
    std::promise<void> open_;
    std::shared_future<void> release_ = open_.get_future().share();
};

class DispatcherFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<IDispatcher> Create(size_t capacity, ProducerConsumerOverflowPolicy policy,
                                        bool alwaysQueue = false, const std::string& name = "test") {
        return services_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(capacity, name, policy, alwaysQueue);
    }

    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    // Waits until everything queued before it on the dispatcher has run.
    static void Drain(const std::shared_ptr<IDispatcher>& dispatcher) {
        std::promise<void> drained;
        dispatcher->Post([&drained] { drained.set_value(); }, "drain");
        drained.get_future().wait();
    }

    tavrin::test::ThreadingTestServices services_;
    Journal journal_;
};

TEST_F(DispatcherFactoryTest, DispatchRunsInlineOnTheConsumerThreadUnlessAlwaysQueue) {
    for (const bool alwaysQueue : {false, true}) {
        Journal journal;
        auto dispatcher = Create(10, ProducerConsumerOverflowPolicy::Fail, alwaysQueue);
        EXPECT_FALSE(dispatcher->RunningInThisThread());
        dispatcher->Post(
            [&] {
                EXPECT_TRUE(dispatcher->RunningInThisThread());
                dispatcher->Dispatch(journal.Recorder("dispatched"), "inner");
                dispatcher->Post(journal.Recorder("posted"), "inner");
                journal.Add("outer returned");
            },
            "outer");
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return journal.Entries().size() == 3; }));
        const std::vector<std::string> inlineOrder{"dispatched", "outer returned", "posted"};
        const std::vector<std::string> queuedOrder{"outer returned", "dispatched", "posted"};
        EXPECT_EQ(journal.Entries(), alwaysQueue ? queuedOrder : inlineOrder) << "alwaysQueue=" << alwaysQueue;
    }
}

TEST_F(DispatcherFactoryTest, WorkFromManyProducersRunsInEachProducersOrder) {
    constexpr int kProducers = 4;
    constexpr int kItems = 250;
    auto dispatcher = Create(kProducers * kItems + 1, ProducerConsumerOverflowPolicy::Fail);
    std::vector<int> next(kProducers, 0);
    std::atomic<int> outOfOrder{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kItems; ++i) {
                dispatcher->Post(
                    [&, p, i] {
                        // Runs on the one consumer thread: no lock needed.
                        if (next[p]++ != i) {
                            ++outOfOrder;
                        }
                    },
                    "item");
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    Drain(dispatcher);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(next, std::vector<int>(kProducers, kItems));
}

TEST_F(DispatcherFactoryTest, FullQueueWithFailThrowsAndKeepsWhatWasQueued) {
    tavrin::test::CapturingLogSink sink;
    auto dispatcher = Create(2, ProducerConsumerOverflowPolicy::Fail);
    Blocker blocker;
    dispatcher->Post(blocker.Work(), "block");
    blocker.WaitUntilBlocked();
    dispatcher->Post(journal_.Recorder("a"), "a");
    dispatcher->Post(journal_.Recorder("b"), "b");
    try {
        dispatcher->Post(journal_.Recorder("c"), "c");
        FAIL() << "a full queue with the fail policy throws";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("PCT queue overflow on [PCT[Name=test"), std::string::npos) << e.what();
    }
    blocker.Release();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return journal_.Entries().size() == 2; }));
    Drain(dispatcher);
    EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DispatcherFactoryTest, FullQueueWithDropPoliciesReturnsNormally) {
    struct Case {
        ProducerConsumerOverflowPolicy policy;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {ProducerConsumerOverflowPolicy::DropEarliest, {"b", "c"}},
        {ProducerConsumerOverflowPolicy::DropLatest, {"a", "b"}},
    };
    for (const auto& c : cases) {
        Journal journal;
        auto dispatcher = Create(2, c.policy);
        Blocker blocker;
        dispatcher->Post(blocker.Work(), "block");
        blocker.WaitUntilBlocked();
        for (const char* name : {"a", "b", "c"}) {
            EXPECT_NO_THROW(dispatcher->Post(journal.Recorder(name), name));
        }
        blocker.Release();
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return journal.Entries().size() == 2; }));
        // One more item through the queue shows that nothing else was left in it.
        Drain(dispatcher);
        EXPECT_EQ(journal.Entries(), c.ran) << c.policy;
    }
}

TEST_F(DispatcherFactoryTest, ZeroCapacityFailsCreationWithoutWaitingForTheTimeOut) {
    EXPECT_THROW(Create(0, ProducerConsumerOverflowPolicy::Fail), system::TavrinException);
    const auto start = std::chrono::steady_clock::now();
    try {
        Create(0, ProducerConsumerOverflowPolicy::DropLatest);
        FAIL();
    } catch (const system::TavrinException& e) {
        // The start fails with the queue's reason, not a thread id made up after the failure.
        const std::string what = e.what();
        EXPECT_NE(what.find("Unable to start dispatching PC thread ["), std::string::npos) << what;
        EXPECT_NE(what.find("]: The dispatching PC thread discarded its first function"), std::string::npos) << what;
    }
    // Well below the 15 s start time-out, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(DispatcherFactoryTest, UnknownPolicyFailsBeforeAnythingIsBuilt) {
    for (const uint32_t value : {0u, 4u, 7u}) {
        try {
            Create(10, static_cast<ProducerConsumerOverflowPolicy>(value));
            FAIL();
        } catch (const system::TavrinException& e) {
            const std::string expected =
                "Unknown overflow policy [[Unknown tavrin::threading::ProducerConsumerOverflowPolicy=" +
                std::to_string(value) + "]]";
            const std::string what = e.what();
            EXPECT_EQ(what.substr(what.size() - expected.size()), expected);
        }
    }
    EXPECT_EQ(services_.signalCatcher->runs, 0) << "no thread was started";
}

TEST_F(DispatcherFactoryTest, DestroyingTheDispatcherDiscardsQueuedWork) {
    auto dispatcher = Create(10, ProducerConsumerOverflowPolicy::Fail);
    Blocker blocker;
    dispatcher->Post(blocker.Work(), "block");
    blocker.WaitUntilBlocked();
    dispatcher->Post(journal_.Recorder("never"), "never");
    std::thread releaser([&blocker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        blocker.Release();
    });
    dispatcher.reset();
    releaser.join();
    EXPECT_TRUE(journal_.Entries().empty());
}

TEST_F(DispatcherFactoryTest, WorkThatThrowsIsLoggedAndTheThreadKeepsServing) {
    tavrin::test::CapturingLogSink sink;
    auto dispatcher = Create(10, ProducerConsumerOverflowPolicy::Fail, false, "resilient");
    dispatcher->Post([] { throw std::runtime_error("work failed"); }, "thrower");
    dispatcher->Post(journal_.Recorder("after"), "after");
    Drain(dispatcher);
    EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"after"}));
    EXPECT_TRUE(sink.Contains("Work on dispatcher thread [resilient-consumer] threw [work failed]"));
}

TEST_F(DispatcherFactoryTest, WorkRefusedByAStoppedDispatcherIsReportedAndFailsItsFuture) {
    using Dispatch = ProducerConsumerThreadDispatch<ProducerConsumerThreadPolicies::OnOverflowFail>;
    tavrin::test::CapturingLogSink sink;
    auto pct = services_.producerConsumerThreadFactory->CreateProducerConsumerThread<std::function<void()>>(
        "stopped", std::make_shared<Dispatch::Container>(10), 1);
    auto dispatcher = std::make_shared<Dispatch>(pct, services_.futureFactory, false);
    pct->Stop();

    dispatcher->Post([] {}, "refused work");
    EXPECT_TRUE(sink.Contains("Refusing work [refused work] on dispatcher [ProducerConsumerThreadDispatch["));

    auto waitable = services_.dispatcherFactory->CreateWaitableDispatcher(std::shared_ptr<IDispatcher>(dispatcher));
    auto future = waitable->Dispatch<int>([] { return 1; }, "waited work");
    ASSERT_EQ(future->WaitFor(microseconds(0)), FutureStatus::Ready) << "the future does not wait for ever";
    EXPECT_THROW(future->Get(), system::TavrinException);
}

TEST_F(DispatcherFactoryTest, PrintNamesTheQueue) {
    auto dispatcher = Create(10, ProducerConsumerOverflowPolicy::Fail, false, "x");
    EXPECT_EQ(
        Printed(*dispatcher).rfind("ProducerConsumerThreadDispatch[ProducerConsumerThread=PCT[Name=x, IsStarted=1", 0),
        0u)
        << Printed(*dispatcher);
    EXPECT_EQ(dispatcher->GetDispatcherId(), dispatcher.get());
    EXPECT_EQ(dispatcher->GetUnderlyingDispatcherId(), dispatcher.get());
    EXPECT_TRUE(dispatcher->IsThreadSafe());
}

TEST_F(DispatcherFactoryTest, SharedAndFreshDispatchers) {
    auto factory = services_.dispatcherFactory;
    EXPECT_EQ(factory->CreateCallingThreadDispatcher(), factory->CreateCallingThreadDispatcher());
    EXPECT_NE(factory->CreateGuiThreadDispatcher(), factory->CreateGuiThreadDispatcher());
    try {
        factory->CreateMultiThreadedDispatcher(2, true);
        FAIL();
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Multithreaded dispatchers are not supported"), std::string::npos);
    }
    auto concurrent = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(2, true);
    EXPECT_FALSE(concurrent->GetDispatcher()->RunningInThisThread());
    EXPECT_EQ(services_.concurrentDispatcherFactory->CreateCallingThreadDispatcher(),
              factory->CreateCallingThreadDispatcher());
}

TEST_F(DispatcherFactoryTest, CallingThreadDispatcherRunsEverythingInsideTheCall) {
    auto dispatcher = services_.dispatcherFactory->CreateCallingThreadDispatcher();
    bool ran = false;
    dispatcher->Post(
        [&] {
            ran = true;
            EXPECT_FALSE(dispatcher->RunningInThisThread());
        },
        "posted");
    EXPECT_TRUE(ran);
    EXPECT_EQ(dispatcher->GetDispatcherId(), nullptr);
    EXPECT_EQ(dispatcher->GetUnderlyingDispatcherId(), nullptr);
    EXPECT_EQ(Printed(*dispatcher), "CallingThreadDispatcher[]");
    EXPECT_THROW(dispatcher->Dispatch([] { throw std::runtime_error("to the caller"); }, "thrower"),
                 std::runtime_error);
}

TEST_F(DispatcherFactoryTest, ThreadSafetyWrapperRefusesConcurrentWork) {
    auto factory = services_.concurrentDispatcherFactory;
    auto two = factory->CreateMultiThreadedDispatcher(2, true)->GetDispatcher();
    try {
        factory->EnsureThreadSafety(two);
        FAIL();
    } catch (const system::TavrinException& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Dispatcher [ConcurrentDispatcher["), std::string::npos) << what;
        EXPECT_EQ(what.substr(what.size() - 20), "] is not thread safe");
    }
    auto one = factory->CreateMultiThreadedDispatcher(1, true)->GetDispatcher();
    auto wrapped = factory->EnsureThreadSafety(one);
    EXPECT_EQ(Printed(*wrapped), "ThreadsafeDispatcher[innerDispatcher=" + Printed(*one) + "]");
    EXPECT_EQ(wrapped->GetDispatcherId(), one->GetDispatcherId());
}

TEST_F(DispatcherFactoryTest, WaitableDispatcherReturnsValuesAndFailures) {
    auto dispatcher = Create(10, ProducerConsumerOverflowPolicy::Fail);
    auto waitable = services_.dispatcherFactory->CreateWaitableDispatcher(
        services_.dispatcherFactory->EnsureThreadSafety(dispatcher));
    EXPECT_EQ(waitable->Dispatch<std::string>([] { return std::string("value"); }, "value")->Get(), "value");
    auto voidFuture = waitable->Dispatch<void>([] {}, "void");
    voidFuture->Wait();
    EXPECT_NO_THROW(voidFuture->Get());
    auto failed = waitable->Dispatch<int>([]() -> int { throw std::domain_error("bad"); }, "throws");
    EXPECT_THROW(failed->Get(), std::domain_error);
    EXPECT_EQ(Printed(*waitable),
              "WaitableDispatcher[Dispatcher=ThreadsafeDispatcher[innerDispatcher=" + Printed(*dispatcher) + "]]");
}

TEST_F(DispatcherFactoryTest, DelayedDispatcherWithoutInnerDispatcherRunsOnTheTimersThread) {
    auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    auto delayed = services_.dispatcherFactory->CreateDispatcherWithDelay(timers);
    std::thread::id ranOn;
    auto handle = delayed->DispatchInCancelable(
        std::chrono::milliseconds(10), [&] { ranOn = std::this_thread::get_id(); }, "delayed");
    std::thread timerThread([&timers] { timers->AdvanceBy(std::chrono::milliseconds(10)); });
    const std::thread::id timerThreadId = timerThread.get_id();
    timerThread.join();
    EXPECT_EQ(ranOn, timerThreadId);
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
