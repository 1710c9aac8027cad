/*
 * Checks helpers that wrap callbacks, put a time limit on them or fetch a result from another
 * dispatcher, and a factory whose disposables do their work on a given dispatcher. Tests with a
 * named dispatcher let its consumer thread run the work and then synchronise, through Drain or a
 * call that returns the result, before they read what was recorded. The time-out tests use a
 * calling-thread dispatcher and a timer factory advanced by hand, so they can check the outcome
 * right after each step.
 */
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

using std::chrono::milliseconds;

class DispatcherUtilitiesTest : public ::testing::Test {
protected:
    // The name matters to the tests: the consumer thread's name is built from it, so "wrap" is
    // expected to show up as "wrap-consumer".
    std::shared_ptr<IDispatcher> Create(const std::string& name) {
        return services_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            100, name, ProducerConsumerOverflowPolicy::Fail, false);
    }

    // Posts a marker and blocks until it has run. With one consumer taking items in posting order,
    // all work posted earlier has finished by then, so the caller can read its results without a
    // lock. Calling this from the dispatcher's own thread would hang, since the marker could not
    // run during the wait.
    static void Drain(const std::shared_ptr<IDispatcher>& dispatcher) {
        std::promise<void> drained;
        dispatcher->Post([&drained] { drained.set_value(); }, "drain");
        drained.get_future().wait();
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
};

TEST_F(DispatcherUtilitiesTest, WrappedCallbackRunsOnTheDispatcherWithItsOwnCopies) {
    auto dispatcher = Create("wrap");
    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::string> threads;
    std::function<void(const std::shared_ptr<std::string>&, const std::vector<int>&)> callback =
        [&](const std::shared_ptr<std::string>& text, const std::vector<int>& numbers) {
            // Runs on the consumer thread; the test thread reads both vectors only after Drain.
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(*text + std::to_string(numbers.size()));
            threads.push_back(Thread::GetThreadNameWithId(std::this_thread::get_id()));
        };
    auto wrapped = DispatcherUtilities::Wrap(dispatcher, callback);
    {
        auto text = std::make_shared<std::string>("first");
        std::vector<int> numbers{1, 2};
        // The call may still be queued when the block ends, so a wrapper that kept references
        // would read destroyed objects. "first2" is the text followed by the size of the vector
        // {1, 2}.
        wrapped(text, numbers);
    }  // the caller's arguments go out of scope at once
    wrapped(std::make_shared<std::string>("second"), std::vector<int>{});
    Drain(dispatcher);
    EXPECT_EQ(received, (std::vector<std::string>{"first2", "second0"}));
    EXPECT_EQ(threads, std::vector<std::string>(2, "wrap-consumer"));
}

TEST_F(DispatcherUtilitiesTest, PreInvokeFunctionRunsFirstAndCanStopTheCallback) {
    std::vector<std::string> order;
    std::function<void(int)> callback = [&order](int value) { order.push_back("callback " + std::to_string(value)); };
    auto wrapped = DispatcherUtilities::WrapWithPreInvokeFunction(callback, [&order] { order.push_back("pre"); });
    wrapped(7);
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "callback 7"}));

    // The exception reaches the caller of the wrapper, and the order list stays at two entries
    // because "callback 8" is never added.
    auto failing = DispatcherUtilities::WrapWithPreInvokeFunction(callback, [] { throw std::runtime_error("pre"); });
    EXPECT_THROW(failing(8), std::runtime_error);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(DispatcherUtilitiesTest, TimeoutWrapperDeliversExactlyOneResult) {
    auto dispatcher = services_.dispatcherFactory->CreateCallingThreadDispatcher();
    std::vector<int> statuses;
    std::function<void(int)> callback = [&statuses](int status) { statuses.push_back(status); };
    // The handler does not call the callback itself. It is given `deliver` and picks the value to
    // pass on; 504 tells a time-out apart from the 200 of a real answer.
    const auto onTimeout = [](const std::function<void(int)>& deliver) { deliver(504); };

    // The real result first: the timer is stopped and the time-out never reaches the callback.
    auto answered =
        DispatcherUtilities::WrapWithTimeoutInternal(dispatcher, timers_, milliseconds(18000), callback, onTimeout);
    answered(200);
    // Advancing by the whole time-out would fire a timer that was still running and append 504.
    timers_->AdvanceBy(milliseconds(18000));
    EXPECT_EQ(statuses, (std::vector<int>{200}));

    // The time-out first: the late real call is ignored.
    auto late =
        DispatcherUtilities::WrapWithTimeoutInternal(dispatcher, timers_, milliseconds(10), callback, onTimeout);
    timers_->AdvanceBy(milliseconds(10));
    late(200);
    EXPECT_EQ(statuses, (std::vector<int>{200, 504}));

    // A zero time-out still goes through the timer.
    auto zero = DispatcherUtilities::WrapWithTimeoutInternal(dispatcher, timers_, milliseconds(0), callback, onTimeout);
    // Still two entries: creating the wrapper did not deliver 504 on the spot, so the answer 201
    // can win, and advancing by 0 afterwards adds nothing.
    EXPECT_EQ(statuses.size(), 2u);
    zero(201);
    timers_->AdvanceBy(milliseconds(0));
    EXPECT_EQ(statuses, (std::vector<int>{200, 504, 201}));
}

// Either side may win a round, so only the number of deliveries is checked, not the value. The
// timer thread is joined before the count is read and before the variables it may touch go out of
// scope.
TEST_F(DispatcherUtilitiesTest, TimeoutAndAnswerRacingOnTwoThreadsDeliverOnce) {
    auto dispatcher = services_.dispatcherFactory->CreateCallingThreadDispatcher();
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> deliveries{0};
        std::function<void(int)> callback = [&deliveries](int) { ++deliveries; };
        auto wrapped =
            DispatcherUtilities::WrapWithTimeoutInternal(dispatcher, timers_, milliseconds(1), callback,
                                                         [](const std::function<void(int)>& deliver) { deliver(0); });
        std::thread timerThread([this] { timers_->AdvanceBy(milliseconds(1)); });
        wrapped(1);
        timerThread.join();
        EXPECT_EQ(deliveries, 1);
    }
}

TEST_F(DispatcherUtilitiesTest, ResultsComputedOnAnotherDispatcher) {
    auto dispatcher = Create("compute");
    // Filled beforehand to show that the result replaces the old content instead of being appended
    // to it.
    std::vector<std::string> out{"old", "content"};
    EXPECT_TRUE(DispatcherUtilities::TryDispatchReturningLambda<std::vector<std::string>>(
        services_.dispatcherFactory, dispatcher, &out,
        [] { return std::vector<std::string>{Thread::GetThreadNameWithId(std::this_thread::get_id())}; }));
    EXPECT_EQ(out, (std::vector<std::string>{"compute-consumer"}));

    EXPECT_TRUE(
        DispatcherUtilities::DispatchBoolReturningLambda(services_.dispatcherFactory, dispatcher, [] { return true; }));
    EXPECT_FALSE(DispatcherUtilities::DispatchBoolReturningLambda(services_.dispatcherFactory, dispatcher,
                                                                  [] { return false; }));
    // The exception thrown on the dispatcher comes back to the caller with its type intact. The
    // lambda needs `-> bool` because a body that only throws would otherwise be deduced as void.
    EXPECT_THROW(DispatcherUtilities::DispatchBoolReturningLambda(services_.dispatcherFactory, dispatcher,
                                                                  []() -> bool { throw std::out_of_range("no"); }),
                 std::out_of_range);
}

TEST_F(DispatcherUtilitiesTest, ThreadSafeDisposableDisposesOnTheDispatcherOnce) {
    auto dispatcher = Create("disposer");
    ThreadSafeDispatchingDisposableFactory factory(services_.disposableFactory, services_.dispatcherFactory);
    std::atomic<int> disposals{0};
    std::string disposedOn;
    auto disposable = factory.CreateThreadSafeDisposable(services_.disposableFactory->CreateAnyDisposable([&] {
        ++disposals;
        disposedOn = Thread::GetThreadNameWithId(std::this_thread::get_id());
    }),
                                                         dispatcher);
    disposable->Dispose();
    disposable->Dispose();
    // `disposedOn` is a plain string written on the consumer thread, so it may be read only after
    // this wait.
    Drain(dispatcher);
    EXPECT_EQ(disposals, 1);
    EXPECT_EQ(disposedOn, "disposer-consumer");

    // A dispatcher with two threads does not run its items one at a time, and the factory refuses
    // it by throwing.
    auto concurrent = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(2, true)->GetDispatcher();
    EXPECT_THROW(
        factory.CreateThreadSafeDisposable(services_.disposableFactory->CreateAnyDisposable([] {}), concurrent),
        system::TavrinException);
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
