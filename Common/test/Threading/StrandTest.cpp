/*
 * Runs strands made by StrandFactory on an IoService whose loop is served by one or three threads.
 * The fixture keeps that loop alive with a Work object and ends it by releasing the object and
 * joining the threads. Tests get their results back through promises, or post an empty task with
 * RunOn as a barrier behind earlier strand work, so that plain variables can then be read from the
 * test thread. The last test sets up its own loop, because its expectation is about a service with
 * exactly one thread.
 */
#include "Common/Logging/Logger.h"
#include "Common/Threading/StrandFactory.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"
#include "Threading/Strand.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

// A loop run by several threads while the fixture lives.
class StrandTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        ioService_ = std::make_shared<environment::IoService>(GetParam(), true);
        // Created before the threads start, so that Run finds outstanding work from the beginning
        // and does not return on an empty queue.
        work_ = std::make_shared<environment::Work>(ioService_);
        for (size_t i = 0; i < GetParam(); ++i) {
            threads_.emplace_back([this] { ioService_->Run(); });
        }
        factory_ =
            std::make_shared<StrandFactory>(nullptr, std::make_shared<logging::Logger>("Strand", boost::none, false));
    }

    void TearDown() override { StopLoop(); }

    // The work object goes first: the joins return only when Run does, and Run goes on while work
    // is outstanding. Clearing the vector allows a second call, which happens when a test stops
    // the loop itself and TearDown follows with nothing left to join.
    void StopLoop() {
        work_.reset();
        for (auto& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    // Posts the function and blocks until it has run, which keeps the references captured by the
    // lambda valid meanwhile. It must not be called from inside the strand it posts to, since the
    // wait would then hold up the very task it waits for.
    template <typename Function>
    void RunOn(IDispatcher& dispatcher, Function&& function) {
        std::promise<void> done;
        dispatcher.Post(
            [&] {
                function();
                done.set_value();
            },
            "test");
        done.get_future().get();
    }

    std::shared_ptr<environment::IoService> ioService_;
    std::shared_ptr<environment::Work> work_;
    std::vector<std::thread> threads_;
    std::shared_ptr<StrandFactory> factory_;
};

TEST_P(StrandTest, DispatchInsideStrandRunsInlineAndPostRunsAfter) {
    auto strand = factory_->CreateStrand(ioService_);
    std::vector<std::string> order;
    RunOn(*strand, [&] {
        EXPECT_TRUE(strand->RunningInThisThread());
        // Inside the strand Dispatch runs its function before returning, while Post only queues
        // it. That gives "dispatched", "end", "posted".
        strand->Dispatch([&] { order.push_back("dispatched"); }, "dispatched");
        strand->Post([&] { order.push_back("posted"); }, "posted");
        order.push_back("end");
    });
    // The posted function may still be queued when the first RunOn returns. This empty task is
    // queued behind it, so order is complete once it has run.
    RunOn(*strand, [] {});
    EXPECT_EQ(order, (std::vector<std::string>{"dispatched", "end", "posted"}));
    EXPECT_FALSE(strand->RunningInThisThread());
}

TEST_P(StrandTest, WorkFromManyThreadsNeverOverlapsAndKeepsEachProducersOrder) {
    constexpr int kProducers = 4;
    constexpr int kItemsPerProducer = 200;
    auto strand = factory_->CreateStrand(ioService_);
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::vector<int>> seen(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kItemsPerProducer; ++i) {
                auto work = [&, p, i] {
                    // The counter is back at zero between tasks. A task that reads anything else
                    // began before another one had finished.
                    if (inFlight.fetch_add(1) != 0) {
                        overlapped = true;
                    }
                    // The vectors have no lock of their own and rely on the strand to run one push
                    // at a time.
                    seen[p].push_back(i);
                    inFlight.fetch_sub(1);
                };
                // Even items are posted and odd ones dispatched, so an unbroken 0, 1, 2 also shows
                // that a dispatch does not overtake the post before it.
                if (i % 2 == 0) {
                    strand->Post(work, "post");
                } else {
                    strand->Dispatch(work, "dispatch");
                }
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // With the producers joined, all 4 * 200 = 800 tasks have been handed to the strand, and this
    // one comes after them.
    RunOn(*strand, [] {});
    EXPECT_FALSE(overlapped);
    for (const auto& items : seen) {
        ASSERT_EQ(items.size(), static_cast<size_t>(kItemsPerProducer));
        for (int i = 0; i < kItemsPerProducer; ++i) {
            EXPECT_EQ(items[i], i);
        }
    }
}

TEST_P(StrandTest, WrappedHandlerRunsInStrandWithItsResults) {
    auto strand = factory_->CreateStrand(ioService_);
    std::promise<std::pair<int, std::string>> result;
    auto wrapped = strand->Wrap(
        [&](int number, const std::string& text) {
            EXPECT_TRUE(strand->RunningInThisThread());
            result.set_value({number, text});
        },
        "Wrapped test");
    // The caller is not a loop thread, so the wrapper itself has to bring the call into the
    // strand. The join only ends the call; the result arrives through the promise.
    std::thread([&] { wrapped(7, std::string("seven")); }).join();
    EXPECT_EQ(result.get_future().get(), (std::make_pair(7, std::string("seven"))));
}

TEST_P(StrandTest, IdsAndPrint) {
    auto first = factory_->CreateStrand(ioService_);
    auto second = factory_->CreateStrand(ioService_);
    EXPECT_NE(first->GetDispatcherId(), second->GetDispatcherId());
    // Strands on the same service differ in their own id but report the id of that service as the
    // underlying one.
    EXPECT_EQ(first->GetUnderlyingDispatcherId(), second->GetUnderlyingDispatcherId());
    EXPECT_EQ(first->GetUnderlyingDispatcherId(), ioService_->GetDispatcherId());
    EXPECT_TRUE(first->IsThreadSafe());
    std::ostringstream stream;
    stream << *first;
    EXPECT_EQ(stream.str(), "Strand[]");
}

TEST_P(StrandTest, StoppedLoopRefusesWorkWithWarning) {
    auto strand = factory_->CreateStrand(ioService_);
    // After this no loop thread is left, so ran can be a plain bool.
    StopLoop();
    ASSERT_TRUE(ioService_->IsStopped());
    tavrin::test::CapturingLogSink sink;
    bool ran = false;
    strand->Dispatch([&] { ran = true; }, "late dispatch");
    strand->Post([&] { ran = true; }, "late post");
    EXPECT_FALSE(ran);
    // The expected text breaks off inside the printed service state, right after Stopped=1, so the
    // fields behind it are not pinned down.
    EXPECT_TRUE(
        sink.Contains("Attempting to dispatch [late dispatch] on already stopped io service [IoService[Stopped=1"));
    EXPECT_TRUE(sink.Contains("Attempting to post [late post] on already stopped io service [IoService[Stopped=1"));
}

// One loop thread runs tasks in sequence anyway; with three, only the strand keeps them from
// overlapping.
INSTANTIATE_TEST_SUITE_P(LoopThreads, StrandTest, ::testing::Values(1, 3));

TEST(StrandSingleThreadTest, DispatchOnLoopThreadRunsInlineEvenFromOutsideTheStrand) {
    auto ioService = std::make_shared<environment::IoService>(1, true);
    auto work = std::make_shared<environment::Work>(ioService);
    std::thread loop([&] { ioService->Run(); });
    StrandFactory factory(nullptr, std::make_shared<logging::Logger>("Strand", boost::none, false));
    auto strand = factory.CreateStrand(ioService);
    std::promise<std::vector<int>> result;
    // Posted to the service and not to the strand. With a single loop thread the strand still
    // counts that thread as its own, so Dispatch pushes 1 before the next line pushes 2.
    ioService->Post(
        [&] {
            std::vector<int> order;
            EXPECT_TRUE(strand->RunningInThisThread());
            strand->Dispatch([&] { order.push_back(1); }, "inline");
            order.push_back(2);
            result.set_value(order);
        },
        "outer");
    EXPECT_EQ(result.get_future().get(), (std::vector<int>{1, 2}));
    // Must come before the join, because Run does not return while the work object exists.
    work.reset();
    loop.join();
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
