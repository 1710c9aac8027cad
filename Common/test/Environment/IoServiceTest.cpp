/*
 * Tests the event loop wrapper: inline and queued execution, the thread limit, stopping and
 * restarting, the description callback and handling of exceptions. Most tests start the loop on a
 * separate thread through a helper whose Work keeps Run from returning, and use promises or a join
 * to order the two threads. Plain variables written on the loop are read by the test thread after
 * such a synchronisation. Where functions are queued before the loop starts, stopping the helper
 * still lets them run first.
 */
#include "Common/Environment/WorkFactory.h"
#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace environment {
namespace {

// Runs the loop on its own thread while a Work keeps it up; Stop releases the Work and joins.
class LoopRunner {
public:
    // The Work exists before the thread starts; otherwise Run could find nothing to do and return
    // at once. Member order matters too: ioService_ is initialised before work_, which is made
    // from it.
    explicit LoopRunner(std::shared_ptr<IoService> ioService)
        : ioService_(std::move(ioService)), work_(WorkFactory().CreateWork(ioService_)) {
        thread_ = std::thread([this] { ioService_->Run(); });
    }
    ~LoopRunner() { Stop(); }

    // May be called again: the destructor repeats it after an explicit call, and joinable then
    // prevents a second join.
    void Stop() {
        work_.reset();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Runs the function on the loop and waits for it.
    template <typename Function>
    void RunOnLoop(Function&& function) {
        std::promise<void> done;
        ioService_->Post(
            [&] {
                function();
                done.set_value();
            },
            "test");
        done.get_future().get();
    }

private:
    std::shared_ptr<IoService> ioService_;
    std::shared_ptr<Work> work_;
    std::thread thread_;
};

std::string PrintOf(const system::IPrintable& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

// Covers the four combinations of the flag and the calling thread. Inline execution shows as
// "dispatched" before "after dispatch"; queued execution reverses the two.
TEST(IoServiceTest, DispatchRunsInlineOnlyOnLoopThreadWithRunInstantly) {
    struct Case {
        bool runInstantly;
        bool fromLoop;
        bool expectInline;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        auto ioService = std::make_shared<IoService>(1, c.runInstantly);
        LoopRunner runner(ioService);
        std::vector<std::string> order;
        std::promise<void> nestedRan;
        auto dispatchAndRecord = [&] {
            ioService->Dispatch(
                [&] {
                    order.push_back("dispatched");
                    nestedRan.set_value();
                },
                "nested");
            order.push_back("after dispatch");
        };
        if (c.fromLoop) {
            runner.RunOnLoop(dispatchAndRecord);
        } else {
            // Run off the loop while the loop is blocked, so a queued function cannot race ahead.
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            // Occupies the single loop thread. Without it, a correctly queued function could run
            // before dispatchAndRecord adds its second entry, and the order would look inline.
            ioService->Post([released] { released.wait(); }, "block");
            dispatchAndRecord();
            release.set_value();
            nestedRan.get_future().wait();
        }
        if (c.fromLoop) {
            // RunOnLoop returns once the outer function is done, but with runInstantly off the
            // nested one is still queued behind it.
            nestedRan.get_future().wait();
        }
        runner.Stop();
        const std::vector<std::string> expected = c.expectInline
                                                      ? std::vector<std::string>{"dispatched", "after dispatch"}
                                                      : std::vector<std::string>{"after dispatch", "dispatched"};
        EXPECT_EQ(order, expected) << "runInstantly=" << c.runInstantly << " fromLoop=" << c.fromLoop;
    }
}

// Posting queues even on the loop thread with instant running enabled, so 1 is recorded before 2
// although 2 was posted first.
TEST(IoServiceTest, PostFromLoopRunsAfterCurrentFunction) {
    auto ioService = std::make_shared<IoService>(1, true);
    LoopRunner runner(ioService);
    std::vector<int> order;
    runner.RunOnLoop([&] {
        ioService->Post([&] { order.push_back(2); }, "posted");
        EXPECT_TRUE(ioService->RunningInThisThread());
        order.push_back(1);
    });
    // Acts as a barrier: the single thread takes this empty function after the posted one, so
    // order is complete when the call returns.
    runner.RunOnLoop([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(ioService->RunningInThisThread());
}

TEST(IoServiceTest, SecondThreadOnOneThreadLoopFailsAndRestartAllowsRunAgain) {
    tavrin::test::CapturingLogSink sink;
    auto ioService = std::make_shared<IoService>(1, true);
    {
        LoopRunner runner(ioService);
        // Makes sure the runner's thread is already inside Run. Otherwise the test thread could
        // become the first one, be accepted and block.
        runner.RunOnLoop([] {});
        try {
            ioService->Run();
            FAIL() << "a second thread ran a one-thread loop";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(
                std::string(exception.what())
                    .find("Number of threads [2] running this service is greater than number of worker threads [1]."),
                std::string::npos)
                << exception.what();
        }
        // The first thread keeps serving.
        bool ran = false;
        runner.RunOnLoop([&] { ran = true; });
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(sink.Contains("Common/src/Environment/IoService.cpp"));
    // Leaving the block released the Work and joined the thread. Run returned for lack of work,
    // which leaves the service stopped until Restart is called.
    EXPECT_TRUE(ioService->IsStopped());
    ioService->Restart();
    EXPECT_FALSE(ioService->IsStopped());
    LoopRunner again(ioService);
    bool ran = false;
    again.RunOnLoop([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(IoServiceTest, ThreadSafetyIdsAndPrint) {
    IoService one(1, true);
    IoService two(2, false);
    EXPECT_TRUE(one.IsThreadSafe());
    EXPECT_FALSE(two.IsThreadSafe());
    EXPECT_EQ(one.GetDispatcherId(), one.GetUnderlyingDispatcherId());
    EXPECT_NE(one.GetDispatcherId(), two.GetDispatcherId());
    EXPECT_EQ(PrintOf(one), "IoService[Stopped=0, RunInstantlyIfCalledOnDispatcherThread=1, NumberOfWorkerThreads=1]");
    EXPECT_EQ(PrintOf(two), "IoService[Stopped=0, RunInstantlyIfCalledOnDispatcherThread=0, NumberOfWorkerThreads=2]");
    // No thread runs this service; stopping just changes its state, which the printed text must
    // show.
    two.Stop();
    EXPECT_EQ(PrintOf(two), "IoService[Stopped=1, RunInstantlyIfCalledOnDispatcherThread=0, NumberOfWorkerThreads=2]");
}

// The provider must receive usable text even when the caller gives an empty or null description,
// and the default tells Dispatch from Post.
TEST(IoServiceTest, EmptyDescriptionsReachProviderAsDefaults) {
    std::vector<std::string> descriptions;
    auto ioService = std::make_shared<IoService>(1, true, [&](const char* description) {
        descriptions.emplace_back(description);
        return boost::optional<system::ScopeExit>();
    });
    ioService->Dispatch([] {}, "");
    ioService->Post([] {}, nullptr);
    ioService->Post([] {}, "named");
    LoopRunner runner(ioService);
    // Joins the loop before descriptions is read. The three functions queued earlier still run
    // although the Work is released at once.
    runner.Stop();
    EXPECT_EQ(descriptions,
              (std::vector<std::string>{"IoService::DispatchCallable", "IoService::PostCallable", "named"}));
}

// A Dispatch run inline inside "outer" shares its scope: there is no "open inner", and "close"
// comes after "outer end". The later post opens a scope of its own, after the first has closed.
TEST(IoServiceTest, ProviderScopeIsOpenedOncePerOutermostWork) {
    std::vector<std::string> events;
    auto ioService = std::make_shared<IoService>(1, true, [&](const char* description) {
        events.push_back(std::string("open ") + description);
        return boost::optional<system::ScopeExit>(system::ScopeExit([&] { events.push_back("close"); }));
    });
    ioService->Post(
        [&] {
            events.push_back("outer");
            ioService->Dispatch([&] { events.push_back("inner"); }, "inner");
            events.push_back("outer end");
        },
        "outer");
    ioService->Post([&] { events.push_back("next"); }, "next");
    LoopRunner runner(ioService);
    runner.Stop();
    EXPECT_EQ(events, (std::vector<std::string>{"open outer", "outer", "inner", "outer end", "close", "open next",
                                                "next", "close"}));
}

// When the provider returns no scope, none is open for nested work to share, so the three levels
// each ask again.
TEST(IoServiceTest, ProviderReturningNothingIsAskedForEveryNestedWork) {
    std::vector<std::string> asked;
    auto ioService = std::make_shared<IoService>(1, true, [&](const char* description) {
        asked.emplace_back(description);
        return boost::optional<system::ScopeExit>();
    });
    ioService->Post([&] { ioService->Dispatch([&] { ioService->Dispatch([] {}, "third"); }, "second"); }, "first");
    LoopRunner runner(ioService);
    runner.Stop();
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(IoServiceTest, ReleasingLastWorkRunsQueuedWorkThenReturns) {
    auto ioService = std::make_shared<IoService>(1, true);
    auto work = WorkFactory().CreateWork(ioService);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int ran = 0;
    std::thread loop([&] { ioService->Run(); });
    // Holds the loop so that the three functions are surely still queued when the Work goes. The
    // shared future is captured by value, giving the handler its own handle.
    ioService->Post([released] { released.wait(); }, "block");
    for (int i = 0; i < 3; ++i) {
        ioService->Post([&] { ++ran; }, "queued");
    }
    work.reset();
    release.set_value();
    loop.join();
    // The plain int needs no lock, because join orders the loop's increments before this read.
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(ioService->IsStopped());
}

TEST(IoServiceTest, ExceptionFromHandlerIsLoggedAndLoopKeepsServing) {
    tavrin::test::CapturingLogSink sink;
    auto ioService = std::make_shared<IoService>(1, true);
    LoopRunner runner(ioService);
    ioService->Post([] { throw std::runtime_error("handler failed"); }, "throws");
    ioService->Post([] { throw 7; }, "throws a number");
    bool ran = false;
    // Queued behind both throwing handlers, so its completion shows that the loop survived them
    // and has already logged them.
    runner.RunOnLoop([&] { ran = true; });
    EXPECT_TRUE(ran);
    bool foundError = false;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("handler failed") != std::string::npos) {
            foundError = line.level == static_cast<int>(logging::LogLevel::Error);
        }
    }
    EXPECT_TRUE(foundError);
    EXPECT_TRUE(sink.Contains("Unknown exception escaped a handler"));
}

// Asio captures an exception of work run inside dispatch and rethrows it from run once the
// current handler returns: the caller goes on and the loop reports it like any other.
TEST(IoServiceTest, ExceptionFromInlineDispatchIsReportedByTheLoop) {
    tavrin::test::CapturingLogSink sink;
    auto ioService = std::make_shared<IoService>(1, true);
    LoopRunner runner(ioService);
    bool callerContinued = false;
    runner.RunOnLoop([&] {
        ioService->Dispatch([] { throw std::runtime_error("inline failure"); }, "inline");
        callerContinued = true;
    });
    // The first call is released from inside the handler, before the captured exception comes out.
    // This second one can't run until the loop has dealt with it.
    runner.RunOnLoop([] {});
    EXPECT_TRUE(callerContinued);
    EXPECT_TRUE(sink.Contains("inline failure"));
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
