/*
 * Checks promises, unique and shared futures, and the continuations, aggregates and providers
 * built on them. A promise is settled once, by a value or a failure; that wakes waiters and runs
 * registered continuations on the settling thread, while a continuation added later runs at once
 * on the caller's thread. Misuse surfaces as a TavrinException whose text the tests search through
 * CheckText. Tests that involve several threads join them, or wait for a signal, before they read
 * what was recorded.
 */
#include "Common/Threading/FutureFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrin {
namespace threading {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A continuation that counts its invocations and records the thread they ran on.
class CountingContinuation : public IFutureContinuation {
public:
    // The thread id is stored before the atomic count goes up, so a reader that has seen the new
    // count can also read the id. A second call would overwrite the id.
    void Invoke() override {
        thread = std::this_thread::get_id();
        ++invocations;
    }
    std::atomic<int> invocations{0};
    // Not atomic: read it only after seeing the count change or after joining the thread that
    // invoked the continuation.
    std::thread::id thread;
};

class FutureTest : public ::testing::Test {
protected:
    // The name shows up only in printed text in these tests; the default prints as an empty pair
    // of brackets.
    template <typename T>
    std::shared_ptr<IPromise<T>> Promise(const std::string& name = "") {
        return factory_->CreatePromise<T>(name);
    }

    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    // Returns the text of the TavrinException that the call throws. If nothing is thrown, "no
    // exception" comes back, which contains none of the expected messages, so the search in the
    // test fails. Exceptions of other types are not caught here and pass through to the test.
    static std::string CheckText(const std::function<void()>& call) {
        try {
            call();
        } catch (const system::TavrinException& e) {
            return e.what();
        }
        return "no exception";
    }

    tavrin::test::ThreadingTestServices services_;
    // Built from services_, so it must stay declared after that member: members are initialised in
    // order of declaration.
    std::shared_ptr<FutureFactory> factory_ = std::make_shared<FutureFactory>(
        services_.disposableFactory, services_.eventHandlerFactory, std::make_shared<environment::TimeProvider>());
};

TEST_F(FutureTest, OnlyTheFirstSettlementCounts) {
    auto promise = Promise<int>();
    auto future = promise->GetFuture();
    promise->Resolve(1);
    // Neither this failure nor the second value throws or changes the result; the later attempts
    // are dropped.
    promise->Fail(std::make_exception_ptr(std::runtime_error("late")));
    promise->Resolve(2);
    EXPECT_EQ(future->Get(), 1);
}

TEST_F(FutureTest, FailureIsRethrownAsTheOriginalException) {
    auto promise = Promise<std::string>();
    auto future = promise->GetFuture();
    // A wait of zero works as a poll: it reports the current state without blocking.
    EXPECT_EQ(future->WaitFor(microseconds(0)), FutureStatus::Timeout);
    promise->Fail(std::make_exception_ptr(std::out_of_range("index 7")));
    EXPECT_EQ(future->WaitFor(microseconds(0)), FutureStatus::Ready);
    EXPECT_THROW(future->Get(), std::out_of_range);

    auto textPromise = Promise<void>();
    auto textFuture = textPromise->GetFuture()->Share();
    // Failing with a text instead of an exception pointer makes Get throw a std::runtime_error
    // that carries this text.
    textPromise->Fail("x");
    try {
        textFuture->Get();
        // Reached only if Get returned normally.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "x");
    }
}

TEST_F(FutureTest, MisuseIsReportedAsProgrammingErrors) {
    // Has to exist before the first misuse below, because the last check of the test looks for
    // that message in the log.
    tavrin::test::CapturingLogSink sink;
    auto promise = Promise<int>();
    auto future = promise->GetFuture();
    EXPECT_NE(CheckText([&] { promise->GetFuture(); }).find("GetFuture can only be called once on a promise"),
              std::string::npos);
    promise->Resolve(5);
    EXPECT_EQ(future->Get(), 5) << "the first future stays usable";

    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // Each case runs on the future whose value the Get above has already taken. None of the calls
    // may block or succeed, so their order in the table does not matter.
    const Case cases[] = {
        {[&] { future->Get(); }, "Get can only be called once on a unique future"},
        {[&] { future->Wait(); }, "Attempting to call Wait on invalid future"},
        {[&] { future->WaitFor(microseconds(1)); }, "Attempting to call WaitFor on invalid future"},
        {[&] { future->Share(); },
         "Attempting to share an invalid future, which could be due to having already been shared before"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(CheckText(c.call).find(c.message), std::string::npos) << c.message;
    }

    // Share uses up the unique future just as Get does: a Get on it afterwards reports the same
    // error as a second Get.
    auto shared = Promise<int>();
    auto sharedFuture = shared->GetFuture();
    auto sharedOnce = sharedFuture->Share();
    EXPECT_NE(CheckText([&] { sharedFuture->Get(); }).find("Get can only be called once on a unique future"),
              std::string::npos);
    // Moving the value out would leave nothing for other holders of a shared future, so the
    // visitor that moves is refused and only the reading one is supported.
    EXPECT_NE(CheckText([&] {
                  sharedOnce->MoveVisit([](int) {});
              }).find("Move result visitor is not supported by shared future"),
              std::string::npos);
    EXPECT_TRUE(sink.Contains("GetFuture can only be called once on a promise"));
}

TEST_F(FutureTest, SharedFutureIsReadManyTimes) {
    auto promise = Promise<std::string>();
    auto shared = promise->GetFuture()->Share();
    promise->Resolve("value");
    // Each Get leaves the value in place, unlike on a unique future, where the second call is an
    // error.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shared->Get(), "value");
    }
    std::string visited;
    shared->Visit([&visited](const std::string& value) { visited = value; });
    EXPECT_EQ(visited, "value");
}

TEST_F(FutureTest, ContinuationRegisteredBeforeSettlementRunsOnTheSettlingThreadAfterWaitersWake) {
    auto promise = Promise<int>();
    auto future = promise->GetFuture()->Share();
    auto continuation = std::make_shared<CountingContinuation>();
    // Registered while the promise is still open, so nothing runs yet; the call has to come from
    // the thread that resolves.
    future->AddContinuation(continuation);

    std::promise<void> waiterWoken;
    std::thread waiter([&] {
        future->Wait();
        waiterWoken.set_value();
    });
    std::thread settler([&] { promise->Resolve(3); });
    // Taken before the join, because a joined std::thread no longer reports the id of the thread
    // it stood for.
    const std::thread::id settlerId = settler.get_id();
    settler.join();
    EXPECT_EQ(continuation->invocations, 1);
    EXPECT_EQ(continuation->thread, settlerId);
    // The limit turns a lost wake-up into a failed expectation at this line.
    EXPECT_EQ(waiterWoken.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    waiter.join();
}

TEST_F(FutureTest, ContinuationAddedAfterSettlementRunsAtOnceAndUniqueFutureTakesOnlyOne) {
    auto promise = Promise<void>();
    auto future = promise->GetFuture();
    promise->Resolve();
    auto continuation = std::make_shared<CountingContinuation>();
    // The promise is already resolved, so the continuation runs inside this call, on the test's
    // own thread.
    future->AddContinuation(continuation);
    EXPECT_EQ(continuation->invocations, 1);
    EXPECT_EQ(continuation->thread, std::this_thread::get_id());
    // The single place counts as used even though the first continuation has already run. The
    // refused call must not invoke it again, so the count stays at 1.
    EXPECT_NE(CheckText([&] {
                  future->AddContinuation(continuation);
              }).find("Unique future can only accept one continuation"),
              std::string::npos);
    EXPECT_EQ(continuation->invocations, 1);
}

TEST_F(FutureTest, ReleasedContinuationsAndDestroyedFuturesAreNotInvoked) {
    auto promise = Promise<int>();
    auto future = promise->GetFuture();
    auto released = std::make_shared<CountingContinuation>();
    future->AddContinuation(released);
    // `released` is the only strong reference the test holds. Once it is dropped, the expiry
    // checked at the end shows that neither the future nor the promise still keeps the
    // continuation alive after settling.
    std::weak_ptr<CountingContinuation> weak = released;
    released.reset();

    auto otherPromise = Promise<int>();
    auto otherFuture = otherPromise->GetFuture();
    auto orphan = std::make_shared<CountingContinuation>();
    otherFuture->AddContinuation(orphan);
    // The opposite case: the continuation stays alive but its future is gone, so resolving the
    // promise must not reach it.
    otherFuture.reset();

    promise->Resolve(1);
    otherPromise->Resolve(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(orphan->invocations, 0);
}

// Settles a second promise from inside its continuation: runs with no lock of the first held.
TEST_F(FutureTest, ContinuationMayReadAndChainOnTheSettledPromise) {
    auto promise = Promise<int>();
    auto future = std::shared_ptr<IUniqueFuture<int>>(promise->GetFuture());
    auto shared = future->Share();
    // A plain int is enough, since Resolve runs the reader on this same thread before it returns.
    int seen = 0;
    class Reader : public IFutureContinuation {
    public:
        Reader(std::shared_ptr<ISharedFuture<int>> future, int* seen) : future_(std::move(future)), seen_(seen) {}
        void Invoke() override {
            *seen_ = future_->Get();
            // The late continuation is counted before Invoke returns: Get stores 41, the immediate
            // run adds 1, and the test expects 42. If the settling thread still held the future's
            // lock here, these calls could block on it.
            auto late = std::make_shared<CountingContinuation>();
            future_->AddContinuation(late);  // already settled: runs here, without waiting for a lock
            *seen_ += late->invocations;
        }

    private:
        std::shared_ptr<ISharedFuture<int>> future_;
        int* seen_;
    };
    auto reader = std::make_shared<Reader>(shared, &seen);
    shared->AddContinuation(reader);
    promise->Resolve(41);
    EXPECT_EQ(seen, 42);
}

TEST_F(FutureTest, ThrowingContinuationIsLoggedAndTheOthersStillRun) {
    tavrin::test::CapturingLogSink sink;
    class Thrower : public IFutureContinuation {
    public:
        void Invoke() override { throw std::runtime_error("continuation failed"); }
    };
    auto promise = Promise<void>();
    auto shared = promise->GetFuture()->Share();
    auto first = std::make_shared<CountingContinuation>();
    auto thrower = std::make_shared<Thrower>();
    auto last = std::make_shared<CountingContinuation>();
    // The thrower sits between the two counters, so whether the list is run forwards or backwards,
    // one counter still comes after it.
    shared->AddContinuation(first);
    shared->AddContinuation(thrower);
    shared->AddContinuation(last);
    // The exception goes to the log and not to the thread that settles the promise.
    EXPECT_NO_THROW(promise->Resolve());
    EXPECT_EQ(first->invocations + last->invocations, 2);
    EXPECT_TRUE(sink.Contains("Future continuation threw [continuation failed]"));
    EXPECT_NO_THROW(promise->Resolve()) << "the settlement completed: later attempts are simply ignored";
}

TEST_F(FutureTest, ChainedFutureFailsWhenItsFunctionThrows) {
    auto promise = Promise<void>();
    std::shared_ptr<IFuture<void>> future = promise->GetFuture()->Share();
    // The function receives the settled future and the promise behind the chained one. If it
    // throws before settling that promise, the exception becomes the failure of the chained
    // future.
    auto chained = internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        future, [](const IFuture<void>&, const std::shared_ptr<IPromise<void>>&) { throw std::logic_error("chain"); });
    // The function has not run yet: it waits for the first promise to settle.
    EXPECT_EQ(chained->WaitFor(microseconds(0)), FutureStatus::Timeout);
    promise->Resolve();
    EXPECT_THROW(chained->Get(), std::logic_error);

    // The source future is already settled, so the function runs during this call and the result
    // is ready on return.
    auto resolving = internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        future, [](const IFuture<void>&, const std::shared_ptr<IPromise<void>>& next) { next->Resolve(); });
    EXPECT_EQ(resolving->WaitFor(microseconds(0)), FutureStatus::Ready) << "chained onto a settled future";
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". The expected text nests the chained future, its own future and its unnamed
    // promise.
    EXPECT_EQ(Printed(*resolving).rfind("UniqueFutureWithContinuation<void>[UniqueFuture<void>[Promise<void>[[]", 0),
              0u)
        << Printed(*resolving);
}

TEST_F(FutureTest, CountingContinuationsFireTheTargetOnceAtTheLastInvocation) {
    auto target = std::make_shared<CountingContinuation>();
    // The three continuations share one count that starts at 3, so what matters is how many
    // invocations happen, not which element is used. Here the order is 2, 0, 1 and the target runs
    // on the third.
    const auto counting = factory_->CreateCountingContinuations(3, target);
    ASSERT_EQ(counting.size(), 3u);
    counting[2]->Invoke();
    counting[0]->Invoke();
    EXPECT_EQ(target->invocations, 0);
    counting[1]->Invoke();
    EXPECT_EQ(target->invocations, 1);
    // The count is already 0. Going below it is reported as an error, and the target is not run a
    // second time.
    EXPECT_NE(CheckText([&] {
                  counting[0]->Invoke();
              }).find("Programming error: count was not initialized correctly, attempting to decrement count 0"),
              std::string::npos);
    EXPECT_EQ(target->invocations, 1);

    // A count of zero gives an empty list, so there is no element through which the target could
    // be reached.
    EXPECT_TRUE(factory_->CreateCountingContinuations(0, target).empty());

    auto gone = std::make_shared<CountingContinuation>();
    const auto orphaned = factory_->CreateCountingContinuations(1, gone);
    // The target is released before the count runs out; the last invocation has to cope with a
    // target that no longer exists.
    gone.reset();
    EXPECT_NO_THROW(orphaned[0]->Invoke());
}

TEST_F(FutureTest, FutureContinuationRunsItsFunctionOnce) {
    int calls = 0;
    // The function has to return a disposable, so it hands back one that does nothing.
    FutureContinuation continuation([&] {
        ++calls;
        return services_.disposableFactory->CreateAllDisposable([] {});
    });
    continuation.Invoke();
    {
        // Has to be alive during the second Invoke, since it counts the debug assertion raised by
        // the refused call.
        const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
        continuation.Invoke();
        EXPECT_EQ(expectedDebugAssertions.Count(), 1u) << "the second call is refused";
    }
    EXPECT_EQ(calls, 1);
}

TEST_F(FutureTest, AggregateSettlesWithTheLastFuture) {
    auto first = Promise<void>("first");
    auto second = Promise<void>("second");
    std::vector<std::shared_ptr<IFuture<void>>> futures{first->GetFuture()->Share(), second->GetFuture()->Share()};
    auto aggregate = factory_->Aggregate(futures);
    EXPECT_EQ(Printed(*aggregate),
              "AggregateSharedFuture[SharedFuture<void>[Promise<void>[[first], ResolvedOrFailed=0]], "
              "SharedFuture<void>[Promise<void>[[second], ResolvedOrFailed=0]]]");
    auto continuation = std::make_shared<CountingContinuation>();
    // Registered on the aggregate, not on its parts, so it must run once for both futures
    // together.
    aggregate->AddContinuation(continuation);
    EXPECT_EQ(aggregate->WaitFor(microseconds(1000)), FutureStatus::Timeout);

    // Settled in reverse order to show that the aggregate waits for all futures, not for the one
    // at the end of the list.
    second->Resolve();
    EXPECT_EQ(continuation->invocations, 0);
    // The second and last settlement comes from another thread, and the continuation must run
    // there.
    std::thread settler([&] { first->Resolve(); });
    const std::thread::id settlerId = settler.get_id();
    settler.join();
    EXPECT_EQ(continuation->invocations, 1);
    EXPECT_EQ(continuation->thread, settlerId);
    EXPECT_EQ(aggregate->WaitFor(microseconds(0)), FutureStatus::Ready);
    int visits = 0;
    // The visitor is called once per aggregated future, hence 2.
    aggregate->Visit([&visits] { ++visits; });
    EXPECT_EQ(visits, 2);

    // With nothing to wait for, the aggregate counts as settled from the start, so a continuation
    // runs while it is being added.
    auto empty = factory_->Aggregate(std::vector<std::shared_ptr<IFuture<void>>>());
    auto immediate = std::make_shared<CountingContinuation>();
    empty->AddContinuation(immediate);
    EXPECT_EQ(immediate->invocations, 1);
    EXPECT_EQ(empty->WaitFor(microseconds(0)), FutureStatus::Ready);
}

TEST_F(FutureTest, FutureProviderForwardsContinuationsInOrder) {
    auto provider = factory_->CreateFutureProvider<std::shared_ptr<IFuture<void>>>();
    // Needs no lock because every continuation in this test runs on the test thread, inside
    // Resolve.
    std::vector<int> order;
    class Ordered : public IFutureContinuation {
    public:
        Ordered(std::vector<int>* order, int id) : order_(order), id_(id) {}
        void Invoke() override { order_->push_back(id_); }

    private:
        std::vector<int>* order_;
        int id_;
    };
    auto a = std::make_shared<Ordered>(&order, 1);
    auto b = std::make_shared<Ordered>(&order, 2);
    auto c = std::make_shared<Ordered>(&order, 3);
    // No future has been set yet, so the provider has to remember these two and pass them on when
    // SetFuture is called.
    provider->AddContinuation(a);
    provider->AddContinuation(b);

    auto promise = Promise<void>();
    std::shared_ptr<IFuture<void>> future = promise->GetFuture()->Share();
    // A copy is handed over so that `future` stays usable for the second SetFuture below.
    provider->SetFuture(std::shared_ptr<IFuture<void>>(future));
    provider->AddContinuation(c);
    promise->Resolve();
    // Sorting removes the order in which they ran; the comparison shows that each of 1, 2 and 3
    // ran exactly once.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    EXPECT_NE(CheckText([&] {
                  provider->SetFuture(std::shared_ptr<IFuture<void>>(future));
              }).find("Future can only be set once in future provider"),
              std::string::npos);
}

TEST_F(FutureTest, FutureProviderWaitCoversSettingAndSettling) {
    auto unset = factory_->CreateFutureProvider<std::shared_ptr<IFuture<void>>>();
    // A steady clock is used because changes to the system time must not affect the measured wait.
    // 20000 microseconds are the 20 milliseconds compared below.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(unset->WaitFor(microseconds(20000)), FutureStatus::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(20));

    auto provider = factory_->CreateFutureProvider<std::shared_ptr<IFuture<void>>>();
    auto promise = Promise<void>();
    // The wait has to get through two phases, first until a future is set and then until it
    // settles, within one limit of 5 seconds. The pauses make it likely that the waiter is already
    // blocked in each phase.
    std::thread producer([&] {
        std::this_thread::sleep_for(milliseconds(5));
        provider->SetFuture(promise->GetFuture()->Share());
        std::this_thread::sleep_for(milliseconds(5));
        promise->Resolve();
    });
    EXPECT_EQ(provider->WaitFor(microseconds(5000000)), FutureStatus::Ready);
    producer.join();
}

TEST_F(FutureTest, PrintTexts) {
    auto promise = Promise<void>("p");
    EXPECT_EQ(Printed(*promise), "Promise<void>[[p], ResolvedOrFailed=0]");
    auto future = promise->GetFuture();
    // The future prints its promise inside its own brackets, so the flag changes in both texts
    // when the promise is resolved.
    EXPECT_EQ(Printed(*future), "UniqueFuture<void>[Promise<void>[[p], ResolvedOrFailed=0]]");
    promise->Resolve();
    EXPECT_EQ(Printed(*promise), "Promise<void>[[p], ResolvedOrFailed=1]");
    // Share uses up the unique future, which is why this comes after its last direct use.
    EXPECT_EQ(Printed(*future->Share()), "SharedFuture<void>[Promise<void>[[p], ResolvedOrFailed=1]]");
    EXPECT_EQ(Printed(*Promise<int>("n")), "Promise<int>[[n], ResolvedOrFailed=0]");
}

TEST_F(FutureTest, ManyThreadsSettleAndRegisterConcurrently) {
    for (int round = 0; round < 50; ++round) {
        auto promise = Promise<int>();
        auto shared = promise->GetFuture()->Share();
        std::vector<std::shared_ptr<CountingContinuation>> continuations(4);
        std::vector<std::thread> threads;
        for (auto& continuation : continuations) {
            continuation = std::make_shared<CountingContinuation>();
            // The continuation is captured by value because the loop variable is a reference that
            // ends with each pass. `shared` can be captured by reference, as all threads are
            // joined before the round ends.
            threads.emplace_back([&shared, continuation] { shared->AddContinuation(continuation); });
        }
        // A value and a failure race here. Either may win, so the test checks only the
        // continuations, which must run for both outcomes.
        threads.emplace_back([&promise] { promise->Resolve(1); });
        threads.emplace_back([&promise] { promise->Fail("lost"); });
        for (auto& thread : threads) {
            thread.join();
        }
        // After the joins each continuation was either registered before the settlement and run by
        // it, or added later and run at once. A gap between the two paths would show up as 0, an
        // overlap as 2.
        for (const auto& continuation : continuations) {
            EXPECT_EQ(continuation->invocations, 1) << "never missed, never run twice";
        }
    }
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
