/*
 * Exercises the observable classes end to end by subscribing, pushing events and comparing a
 * recorded token string with the expected one. The first tests call subscribers directly. The
 * later ones share a fixture whose factory builds sources and operators, while a recorder collects
 * what arrives. Subscriptions are held as owning handles, so much of the checking concerns when a
 * handle is disposed, cloned or reset relative to the events. The last fixture feeds a pair of
 * plain event handlers into a boolean observable and also checks that its listeners are removed.
 */
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Observable/BlockingObservable.h"
#include "Observable/JustObservable.h"
#include "Observable/ThrowObservable.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavrin {
namespace observable {
namespace test {
namespace {

using Blocking = BlockingObservable<int, std::string>;

// Target for the weakly bound subscribers. The counter sits behind a shared pointer so that a test
// can keep a copy and still read it after the owner has been destroyed.
class Owner {
public:
    void OnNext(const int& value) { text += std::to_string(value); }
    // Can be const because it changes the pointed-to counter, not the member; this lets the test
    // bind a const method beside two non-const ones.
    void OnCompleted() const { ++*completions; }
    void OnError(const std::string& error) { text += "#" + error; }

    std::string text;
    std::shared_ptr<int> completions = std::make_shared<int>(0);
};

// Switches the static throttle flag off for its lifetime and puts the previous value back
// afterwards, so other tests see the setting they started with. The sink is declared first, so it
// exists before the flag changes and is destroyed only after the flag is restored.
class DebugAssertCapture {
public:
    DebugAssertCapture() : throttle_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~DebugAssertCapture() { system::TavrinDebugAssert::throttleLogging.store(throttle_); }
    bool Contains(const std::string& text) const { return sink_.Contains(text); }

private:
    tavrin::test::CapturingLogSink sink_;
    bool throttle_;
};

TEST(SubscriberTest, EmptyCallablesGetDefaultsAndAnIgnoredErrorIsReported) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    DebugAssertCapture capture;
    // Only the next callable is given, and it is null, so all three calls below must fall back to
    // defaults instead of invoking an empty function.
    IntSubscriber subscriber(nullptr);
    subscriber.onNext(1);
    subscriber.onCompleted();
    subscriber.onError("lost");
    EXPECT_TRUE(capture.Contains("Ignorning observable error [lost]"));

    // With an exception as the error type, the report has to carry the dynamic type and message,
    // not just the static std::exception.
    Subscriber<int, std::exception> exceptions(nullptr);
    exceptions.onError(std::runtime_error("boom"));
    EXPECT_TRUE(capture.Contains("Ignorning observable error [std::runtime_error[What=boom]]"));
}

TEST(SubscriberTest, WeaklyBoundSubscriberDoesNothingOnceItsOwnerIsGone) {
    auto owner = std::make_shared<Owner>();
    // This copy keeps the counter alive past owner.reset(), which makes it the one trace of late
    // calls that can still be read.
    const auto completions = owner->completions;
    IntSubscriber full(std::weak_ptr<Owner>(owner), &Owner::OnNext, &Owner::OnCompleted, &Owner::OnError);
    IntSubscriber nextOnly(std::weak_ptr<Owner>(owner), &Owner::OnNext);
    full.onNext(1);
    nextOnly.onNext(2);
    full.onError("e");
    full.onCompleted();
    // The first subscriber adds "1", the next-only one adds "2" and the error adds "#e", giving
    // "12#e"; completion touches only the counter.
    EXPECT_EQ(owner->text, "12#e");
    EXPECT_EQ(*completions, 1);
    // A count of one proves that neither subscriber holds a strong reference, so the reset below
    // really destroys the owner.
    EXPECT_EQ(owner.use_count(), 1);

    owner.reset();
    full.onNext(3);
    full.onCompleted();
    full.onError("e");
    nextOnly.onNext(4);
    // Had the completion after the reset reached the owner's method, the counter would now be 2.
    EXPECT_EQ(*completions, 1);
}

TEST(ExceptionPrinterTest, WritesTheDynamicTypeAndWhat) {
    std::ostringstream stream;
    // The reference has static type std::exception but is bound to a runtime_error, so the printer
    // must look up the dynamic type. Binding to a const reference also keeps the temporary alive
    // until the end of the test.
    const std::exception& error = std::runtime_error("went wrong");
    stream << error;
    EXPECT_EQ(stream.str(), "std::runtime_error[What=went wrong]");
}

// GoogleTest builds a new fixture for each test, so no services or recorded tokens carry over.
// Subscribers made by the recorder point back at it, and locals of a test body are destroyed
// before the fixture's members.
class CreatedObservableTest : public testing::Test {
protected:
    Services services_;
    Recorder recorder_;
};

TEST_F(CreatedObservableTest, DeliversUntilTheFirstTerminalEventBeforeSubscribeReturns) {
    auto observable = services_.factory->CreateObservable<int, std::string>(
        [this](const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
            subscriber->OnNext(1);
            subscriber->OnCompleted();
            // The sequence ended with the completion above, so this value and the error after it
            // must leave no token: the result stays "1 |".
            subscriber->OnNext(2);
            subscriber->OnError("late");
            // All events were sent before this return, so nothing remains to be stopped and a null
            // disposable is enough.
            return std::make_unique<disposable::NullDisposable>();
        });
    Disposable subscription = observable->Subscribe(recorder_.Subscriber());
    EXPECT_EQ(recorder_.Text(), "1 |");
}

TEST_F(CreatedObservableTest, DisposingFromInsideTheCallbackEndsProductionAtOnce) {
    // Holding on to the subscriber lets the test emit after Subscribe has returned.
    std::shared_ptr<ISubscriber<int, std::string>> producer;
    int productionEnded = 0;
    auto observable = services_.factory->CreateObservable<int, std::string>(
        [&](const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
            producer = subscriber;
            return services_.disposableFactory->CreateAnyDisposable([&productionEnded] { ++productionEnded; });
        });
    // Declared before the assignment because the callback captures it by reference. The source
    // emits nothing while subscribing, so the handle is already filled in when the callback resets
    // it.
    Disposable subscription;
    subscription = observable->Subscribe(IntSubscriber([&](int value) {
        recorder_.Add(std::to_string(value));
        // Drops the handle from within the event it is delivering. The counter is checked straight
        // afterwards, so the production's cleanup has to run inside this call and not be put off
        // until the callback returns.
        subscription.reset();
        EXPECT_EQ(productionEnded, 1) << "disposed before the dispose call returned";
    }));
    producer->OnNext(1);
    producer->OnNext(2);
    EXPECT_EQ(recorder_.Text(), "1") << "events after the disposal are dropped";
}

TEST_F(CreatedObservableTest, CloneKeepsTheSubscriptionUntilTheLastHandleGoes) {
    std::shared_ptr<ISubscriber<int, std::string>> producer;
    auto observable = services_.factory->CreateObservable<int, std::string>(
        [&](const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
            producer = subscriber;
            return std::make_unique<disposable::NullDisposable>();
        });
    Disposable subscription = observable->Subscribe(recorder_.Subscriber());
    Disposable clone = subscription->Clone();
    // Only one of two handles is given up here, so the 1 still gets through. Resetting the clone
    // removes the last one, and the 2 is dropped.
    subscription->Dispose();
    producer->OnNext(1);
    clone.reset();
    producer->OnNext(2);
    EXPECT_EQ(recorder_.Text(), "1");
}

TEST_F(CreatedObservableTest, SubscribeFunctionErrorsReachTheCaller) {
    auto observable = services_.factory->CreateObservable<int, std::string>(
        [](const std::shared_ptr<ISubscriber<int, std::string>>&) -> Disposable {
            throw std::runtime_error("cannot subscribe");
        });
    // The exception must pass through Subscribe unchanged, not be turned into an error event.
    EXPECT_THROW(observable->Subscribe(recorder_.Subscriber()), std::runtime_error);
}

TEST_F(CreatedObservableTest, OperatorSubscriptionDisposedInsideOnNextIsNotDestroyedUnderTheCall) {
    auto subject = services_.factory->CreateSubject<int, std::string>();
    Disposable subscription;
    // Serves as a lifetime probe: the callback holds a copy, and once the local pointer is reset
    // that copy is what keeps the string alive.
    auto owner = std::make_shared<std::string>("alive");
    subscription = subject->Map<int>([](int v) { return v + 1; })->Subscribe(IntSubscriber([&, owner](int value) {
        // Resetting first and reading the captured string next is the point of the test. If
        // disposal destroyed the running callback, the captures used on the next line would be
        // gone.
        subscription.reset();
        recorder_.Add(*owner + std::to_string(value));
    }));
    owner.reset();
    subject->OnNext(1);
    subject->OnNext(2);
    // The mapping turns 1 into 2, hence "alive2". The second event would have added "alive3", but
    // the subscription has ended by then.
    EXPECT_EQ(recorder_.Text(), "alive2");
}

TEST_F(CreatedObservableTest, TakeOneOverABehaviorSubjectCompletesDuringSubscribe) {
    // The stored 4 is delivered while Subscribe is still running, so Take reaches its limit and
    // completes before the handle has been assigned.
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>(4);
    Disposable subscription = subject->Take(1)->Subscribe(recorder_.Subscriber());
    EXPECT_EQ(recorder_.Text(), "4 |");
}

// The no-duplicates view of a property: each subscription owns its copy of the predicate's state.
TEST_F(CreatedObservableTest, StatefulFilterKeepsStatePerSubscriber) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>(1);
    const auto lastSeen = std::make_shared<system::AtomicOptional<int>>();
    auto distinct = subject->Filter([last = system::AtomicOptional<int>()](int value) mutable {
        // Stores the new value and returns the old one in a single step. Nothing is stored before
        // the first value, so that one passes; afterwards a value passes only when it differs from
        // its predecessor.
        const auto previous = last.Exchange(value);
        return !previous || *previous != value;
    });
    Recorder second;
    Disposable a = distinct->Subscribe(recorder_.Subscriber());
    subject->OnNext(1);
    subject->OnNext(2);
    // The subject now holds 2, which this subscriber receives first. With state shared between
    // subscriptions it would count as a repeat of the 2 already seen by the first subscriber and
    // be filtered out.
    Disposable b = distinct->Subscribe(second.Subscriber());
    subject->OnNext(2);
    subject->OnNext(3);
    // The first subscriber sees 1, 1, 2, 2, 3 and keeps "1 2 3"; the second sees 2, 2, 3 and keeps
    // "2 3".
    EXPECT_EQ(recorder_.Text(), "1 2 3");
    EXPECT_EQ(second.Text(), "2 3");
}

TEST_F(CreatedObservableTest, SimpleSourcesReplayToEverySubscriber) {
    auto just = std::make_shared<JustObservable<int, std::string>>(8, services_.disposableFactory, services_.utilities);
    auto empty = std::make_shared<EmptyObservable<int, std::string>>(services_.disposableFactory, services_.utilities);
    auto fail =
        std::make_shared<ThrowObservable<int, std::string>>("e", services_.disposableFactory, services_.utilities);
    Recorder second;
    Disposable a = just->Subscribe(recorder_.Subscriber());
    Disposable b = just->Subscribe(second.Subscriber());
    // Both sources have already completed, so disposing a handle, or a clone of one, must add no
    // tokens.
    a->Dispose();
    b->Clone()->Dispose();
    // The returned handle is discarded at once, which loses nothing because the events arrive
    // during Subscribe.
    empty->Subscribe(recorder_.Subscriber());
    fail->Subscribe(recorder_.Subscriber());
    // "8 |" comes from the single value, the next "|" from the empty source and "#e" from the
    // failing one.
    EXPECT_EQ(recorder_.Text(), "8 | | #e");
    EXPECT_EQ(second.Text(), "8 |");
    EXPECT_EQ(just->GetUtilities(), services_.utilities);
}

TEST_F(CreatedObservableTest, TryGetFirstOrErrorReturnsAtOnceWhenTheSourceAnswers) {
    int value = 0;
    std::string error;
    auto just = std::make_shared<JustObservable<int, std::string>>(8, services_.disposableFactory, services_.utilities);
    EXPECT_TRUE(Blocking(just).TryGetFirstOrError([&](int v) { value = v; }, [&](const std::string& e) { error = e; }));
    EXPECT_EQ(value, 8);

    auto empty = std::make_shared<EmptyObservable<int, std::string>>(services_.disposableFactory, services_.utilities);
    // Completion without a value counts as no answer, so the result is false and the value
    // callback must not run; value keeps its 8 instead of becoming -1.
    EXPECT_FALSE(Blocking(empty).TryGetFirstOrError([&](int) { value = -1; }, [&](const std::string&) {}));
    EXPECT_EQ(value, 8);

    auto fail =
        std::make_shared<ThrowObservable<int, std::string>>("e", services_.disposableFactory, services_.utilities);
    // An error counts as an answer too, so the call returns true and hands it to the second
    // callback.
    EXPECT_TRUE(Blocking(fail).TryGetFirstOrError([](int) {}, [&](const std::string& e) { error = e; }));
    EXPECT_EQ(error, "e");
}

TEST_F(CreatedObservableTest, TryGetFirstOrErrorWaitsForAnotherThread) {
    auto subject = services_.factory->CreateSubject<int, std::string>();
    // The thread holds its own reference to the subject. The delay gives the main thread time to
    // subscribe and block, so that waiting is really exercised.
    std::thread producer([subject] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        subject->OnNext(5);
    });
    int value = 0;
    EXPECT_TRUE(Blocking(subject).TryGetFirstOrError([&](int v) { value = v; }, [](const std::string&) {}));
    // A std::thread that is still joinable when destroyed terminates the program. The check above
    // is an EXPECT, not an ASSERT, so a failure there still reaches this join.
    producer.join();
    EXPECT_EQ(value, 5);
}

// Adds two event handlers and joins them into one boolean observable: triggering up_ means true,
// triggering down_ means false.
class BinaryAdapterTest : public CreatedObservableTest {
protected:
    using Handler = event::EventHandler<>;
    using RegisterFunction = BinaryEventHandlerAdapter<std::string>::RegisterFunction;

    // Must stay above the two handlers, whose initialisers call it; members are initialised in
    // declaration order.
    event::EventHandlerFactory handlers_{services_.disposableFactory};
    std::shared_ptr<Handler> up_ = handlers_.CreateEventHandler<Handler>();
    std::shared_ptr<Handler> down_ = handlers_.CreateEventHandler<Handler>();

    // Passes boost::none through when the starting state is unknown. The registration lambdas
    // capture the fixture and return the listener's disposable, which gives the adapter the means
    // to unregister.
    std::shared_ptr<IObservable<bool, std::string>> Create(const boost::optional<bool>& initial) {
        const RegisterFunction registerUp = [this](const Handler::InternalDelegateType& listener) {
            return up_->AddListener(listener, "up");
        };
        const RegisterFunction registerDown = [this](const Handler::InternalDelegateType& listener) {
            return down_->AddListener(listener, "down");
        };
        return services_.factory->CreateBinaryEventHandlerAdapter<std::string>(registerUp, registerDown, initial);
    }
};

TEST_F(BinaryAdapterTest, StartsFromTheInitialStateAndFollowsTheEvents) {
    auto state = Create(false);
    Recorder first;
    Disposable a = state->Subscribe(Subscriber<bool, std::string>([&](bool v) { first.Add(v ? "T" : "F"); }));
    EXPECT_EQ(first.Text(), "F");
    up_->Trigger();
    // Subscribes after the up event, so its first token is the current state T and not the initial
    // F.
    Recorder second;
    Disposable b = state->Subscribe(Subscriber<bool, std::string>([&](bool v) { second.Add(v ? "T" : "F"); }));
    down_->Trigger();
    EXPECT_EQ(first.Text(), "F T F");
    EXPECT_EQ(second.Text(), "T F");
    EXPECT_EQ(state->GetUtilities(), services_.utilities);
}

TEST_F(BinaryAdapterTest, WithoutInitialStateWaitsForTheFirstEventAndUnregistersWhenGone) {
    auto state = Create(boost::none);
    Recorder first;
    Disposable a = state->Subscribe(Subscriber<bool, std::string>([&](bool v) { first.Add(v ? "T" : "F"); }));
    // Without an initial state there is nothing to replay, so subscribing alone yields no token.
    EXPECT_EQ(first.Text(), "");
    down_->Trigger();
    EXPECT_EQ(first.Text(), "F");
    EXPECT_EQ(up_->GetListenerCount(), 1u);
    // The subscription is still held here, yet both listener counts must fall to zero: releasing
    // the observable is what unregisters them.
    state.reset();
    EXPECT_EQ(up_->GetListenerCount(), 0u);
    EXPECT_EQ(down_->GetListenerCount(), 0u);
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
