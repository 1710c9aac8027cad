/*
 * Exercises two filters concerned with which thread handles a payload: one warns when a payload
 * arrives on a different thread but still forwards it, the other hands payloads to a dispatcher so
 * that the sink runs on the dispatcher's thread. The warning tests capture the log and compare
 * counts before and after a call made from a short-lived std::thread. The dispatching tests share
 * a fixture holding the dispatcher, and get their ordering from promises, a blocking first task
 * and polling.
 */
#include "PipelineTest/TestPayloads.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/Threading/SingleThreadAssertingFilter.h"
#include "Threading/ThreadSafeDispatchingFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
namespace {

using tavrin::threading::ThreadAsserter;

// Matches the text only up to the opening bracket, so the count does not depend on what is printed
// inside it. It counts lines, so two hits in one message still add one.
size_t CountWarnings(const tavrin::test::CapturingLogSink& log) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("We should be doing everything on the same thread [") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// Turns asserting off for a scope. The flag is static and so shared by all ThreadAsserter objects;
// exchange() reads the old value and sets true in one step, and the destructor writes the old
// value back, so with nested scopes asserting stays off until the outermost one ends.
class ScopedDisabledAsserting {
public:
    ScopedDisabledAsserting() : previous_(ThreadAsserter::disabledAsserting_.exchange(true)) {}
    ~ScopedDisabledAsserting() { ThreadAsserter::disabledAsserting_.store(previous_); }

private:
    bool previous_;
};

TEST(SingleThreadAssertingFilterTest, ReportsAPayloadFromASecondThreadAndPassesEverythingOn) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink log;
    auto asserter = std::make_shared<ThreadAsserter>();
    auto filter = std::make_shared<SingleThreadAssertingFilter<tavrin::pipeline::test::SharedFlow>>(
        asserter, std::vector<std::string>{"rtp", "destination"});
    tavrin::pipeline::test::Collector collector;
    const auto sink = collector.Sink();

    filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(1), sink);
    filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(2), sink);
    EXPECT_EQ(CountWarnings(log), 0u);
    // join() ends the foreign call before anything is read, so by then the third payload has been
    // both logged and collected.
    std::thread([&] { filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(3), sink); }).join();
    EXPECT_EQ(CountWarnings(log), 1u);
    EXPECT_TRUE(log.Contains("[rtp, destination]: process payload [Payload["));
    EXPECT_EQ(collector.Labels(), (std::vector<std::string>{"video#1", "video#2", "video#3"}));

    {
        // The call below is the same kind of foreign-thread call that warned above, so the flag
        // alone explains why the count stays at 1 while the collector grows to 4.
        ScopedDisabledAsserting disabled;
        std::thread([&] { filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(4), sink); }).join();
    }
    EXPECT_EQ(CountWarnings(log), 1u);
    EXPECT_EQ(collector.Labels().size(), 4u);
    // rfind(text, 0) can match only at position 0, which makes this a starts-with check and leaves
    // the varying thread id out of the comparison.
    EXPECT_EQ(test::Printed(*filter).rfind("SingleThreadAssertingFilter[Tags=[rtp, destination], ThreadAsserter="
                                           "ThreadAsserter[threadId=",
                                           0),
              0u);
    // An empty sink is not skipped: invoking it throws, and the exception leaves ApplyFilter and
    // reaches the caller.
    EXPECT_THROW(filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(5), tavrin::pipeline::test::SharedSink()),
                 std::bad_function_call);
}

TEST(SingleThreadAssertingFilterTest, FiltersSharingAnAsserterWatchOneThreadForContainers) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink log;
    auto asserter = std::make_shared<ThreadAsserter>();
    auto first = std::make_shared<SingleThreadAssertingFilter<ContainerFlow>>(asserter, std::vector<std::string>{});
    auto second =
        std::make_shared<SingleThreadAssertingFilter<ContainerFlow>>(asserter, std::vector<std::string>{"muxer"});
    std::vector<uint64_t> received;
    const ContainerSinkHandler sink(
        [&](ContainerFlow container) { received.push_back(container.payload->GetSequenceNumber()); });
    first->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(1)), sink);
    EXPECT_EQ(CountWarnings(log), 0u);
    // This is the first payload that second sees, so its warning has to come from the asserter it
    // shares with first, which is tied to the test thread.
    std::thread([&] { second->ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(2)), sink); }).join();
    EXPECT_EQ(CountWarnings(log), 1u);
    EXPECT_TRUE(log.Contains("[muxer]: process payload ["));
    EXPECT_EQ(received, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(test::Printed(*first).rfind("SingleThreadAssertingFilter[Tags=[], ThreadAsserter=", 0), 0u);
}

class ThreadSafeDispatchingFilterTest : public ::testing::Test {
protected:
    // Must stay declared before dispatcher_, whose initializer uses the factory held here; members
    // are initialized in declaration order.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::threading::IDispatcher> dispatcher_ =
        services_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            1000, "dispatching-test", tavrin::threading::ProducerConsumerOverflowPolicy::DropLatest, false);

    // Runs the function on the dispatcher's thread and waits for it.
    void RunOnDispatcher(std::function<void()> function) {
        std::promise<void> done;
        dispatcher_->Post(
            [&] {
                function();
                done.set_value();
            },
            "test");
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
};

TEST_F(ThreadSafeDispatchingFilterTest, DispatchRunsInsideTheCallOnTheDispatchersThreadPostNever) {
    for (const bool dispatch : {true, false}) {
        SCOPED_TRACE(dispatch);
        auto filter = std::make_shared<ThreadSafeDispatchingFilter>(dispatcher_, dispatch);
        std::atomic<int> delivered{0};
        std::atomic<bool> onDispatcherThread{false};
        const tavrin::pipeline::test::SharedSink sink([&](tavrin::pipeline::test::SharedFlow) {
            // Stored before the counter goes up, so a test that sees delivered == 1 also sees the
            // final value of this flag.
            onDispatcherThread = dispatcher_->RunningInThisThread();
            ++delivered;
        });
        bool deliveredBeforeReturn = false;
        // The lambda occupies the dispatcher's thread while it calls the filter. With dispatch the
        // sink runs inside ApplyFilter and the counter is already 1 on return; with post the
        // payload waits in the queue until this lambda has finished, so the counter is still 0.
        RunOnDispatcher([&] {
            filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(1), sink);
            deliveredBeforeReturn = delivered.load() == 1;
        });
        EXPECT_EQ(deliveredBeforeReturn, dispatch);
        // Needed for the post case, where delivery may come after RunOnDispatcher has returned.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return delivered.load() == 1; }));
        EXPECT_TRUE(onDispatcherThread.load());
        EXPECT_EQ(test::Printed(*filter).rfind("ThreadSafeDispatchingFilter[Dispatcher=", 0), 0u);
        const std::string flag = std::string(", PerformDispatchInsteadOfPost=") + (dispatch ? "1" : "0") + "]";
        EXPECT_NE(test::Printed(*filter).find(flag), std::string::npos);
    }
}

TEST_F(ThreadSafeDispatchingFilterTest, QueuedPayloadsOutliveTheFilterInOrder) {
    std::mutex mutex;
    std::vector<uint64_t> received;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // Has to be posted first: it holds the dispatcher's thread so that the five payloads pile up
    // behind it. The wait is bounded, so the thread is not held forever if the gate stays shut.
    dispatcher_->Post([opened] { opened.wait_for(std::chrono::seconds(30)); }, "gate");
    auto filter = std::make_shared<ThreadSafeDispatchingFilter>(dispatcher_, true);
    const tavrin::pipeline::test::SharedSink sink([&](tavrin::pipeline::test::SharedFlow payload) {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(payload->GetSequenceNumber());
    });
    for (uint64_t i = 1; i <= 5; ++i) {
        filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(i), sink);
    }
    // Drops the test's reference while all five payloads are still queued; opening the gate only
    // afterwards proves that delivery does not depend on the caller keeping the filter alive.
    filter.reset();
    gate.set_value();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size() == 5;
    }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(received, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
