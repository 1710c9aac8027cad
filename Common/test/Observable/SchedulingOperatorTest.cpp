/*
 * Checks the operators that move delivery or subscription to another moment: ObserveOn,
 * SubscribeOn and DelaySubscription. A manual dispatcher and manual timers stand in for threads
 * and clocks, so queued work runs at RunAll and a timeout happens at Fire, which makes each
 * interleaving repeatable. The counting source separates "was subscribed at some point" (Total)
 * from "is subscribed now" (Live). Tests that use a positive delay must first hand the timer
 * factory to the utilities with Initialize.
 */
#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace observable {
namespace test {
namespace {

// Members are initialised in declaration order, so services_ has to stay ahead of source_, which
// is built from it. The subscriptions are locals of the test bodies and are gone before recorder_
// and the other members are destroyed.
class SchedulingOperatorTest : public testing::Test {
protected:
    Services services_;
    CountingSource source_{services_};
    std::shared_ptr<ManualDispatcher> dispatcher_ = std::make_shared<ManualDispatcher>();
    // Not connected to services_ here: each test that needs timers does so itself, which leaves
    // the others free to check behaviour without a timer factory.
    std::shared_ptr<ManualTimerFactory> timers_ = std::make_shared<ManualTimerFactory>();
    Recorder recorder_;
};

TEST_F(SchedulingOperatorTest, ObserveOnDeliversThroughTheDispatcherWithCopies) {
    Disposable subscription = source_.Observable()->ObserveOn(dispatcher_)->Subscribe(recorder_.Subscriber());
    int value = 1;
    source_.Subject()->OnNext(value);
    // Changed while the event is still queued. The recorder later shows 1, which proves that the
    // queue holds a copy and not a reference to this variable.
    value = 2;
    source_.Subject()->OnCompleted();
    EXPECT_EQ(recorder_.Text(), "") << "nothing runs before the dispatcher does";
    EXPECT_EQ(dispatcher_->RunAll(), 2);
    EXPECT_EQ(recorder_.Text(), "1 |");
    // Index 1 is the completion, the second event queued. Its description has to name both the
    // method that queued it and the value type.
    const auto descriptions = dispatcher_->Descriptions();
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_NE(descriptions[1].find("ObservableType = int"), std::string::npos) << descriptions[1];
    EXPECT_NE(
        descriptions[1].find("ObserveOnObservable<ObservableType, ErrorType>::SubscriberProxy::OnCompleted() const"),
        std::string::npos)
        << descriptions[1];
}

TEST_F(SchedulingOperatorTest, ObserveOnDropsQueuedEventsOnceDisposed) {
    Disposable subscription = source_.Observable()->ObserveOn(dispatcher_)->Subscribe(recorder_.Subscriber());
    source_.Subject()->OnNext(1);
    subscription.reset();
    // Disposal silences the subscriber at once, but the source subscription lasts until the queued
    // task is gone. Running the dispatcher drops that task, and Live falls to 0.
    EXPECT_EQ(source_.Live(), 1) << "the queued event still holds the operator";
    dispatcher_->RunAll();
    EXPECT_EQ(recorder_.Text(), "") << "nothing reaches a subscriber after its disposal returned";
    EXPECT_EQ(source_.Live(), 0);
}

TEST_F(SchedulingOperatorTest, ObserveOnForwardsErrors) {
    Disposable subscription = source_.Observable()->ObserveOn(dispatcher_)->Subscribe(recorder_.Subscriber());
    source_.Subject()->OnError("x");
    dispatcher_->RunAll();
    EXPECT_EQ(recorder_.Text(), "#x");
}

TEST_F(SchedulingOperatorTest, SubscribeOnSubscribesOnTheDispatcher) {
    Disposable subscription = source_.Observable()->SubscribeOn(dispatcher_)->Subscribe(recorder_.Subscriber());
    EXPECT_EQ(source_.Total(), 0);
    dispatcher_->RunAll();
    EXPECT_EQ(source_.Live(), 1);
    source_.Subject()->OnNext(3);
    EXPECT_EQ(recorder_.Text(), "3") << "events come straight from the source";
    // The handle was returned before the source was subscribed, yet disposing it must also end the
    // subscription made later on the dispatcher.
    subscription->Dispose();
    EXPECT_EQ(source_.Live(), 0);
}

TEST_F(SchedulingOperatorTest, SubscribeOnDisposedBeforeTheDispatcherRanNeverSubscribes) {
    Disposable subscription = source_.Observable()->SubscribeOn(dispatcher_)->Subscribe(recorder_.Subscriber());
    subscription.reset();
    dispatcher_->RunAll();
    // Total is checked rather than Live, because subscribing and disposing straight away would
    // also leave Live at 0.
    EXPECT_EQ(source_.Total(), 0);
}

TEST_F(SchedulingOperatorTest, DelaySubscriptionSubscribesWhenTheTimerFires) {
    services_.utilities->Initialize(timers_);
    Disposable subscription =
        source_.Observable()->DelaySubscription(std::chrono::milliseconds(250))->Subscribe(recorder_.Subscriber());
    const auto timers = timers_->Timers();
    ASSERT_EQ(timers.size(), 1u);
    // 250 milliseconds arrive at the timer as 250000 microseconds.
    EXPECT_EQ(timers[0]->Timeout(), std::chrono::microseconds(250000));
    EXPECT_EQ(timers_->Names(), (std::vector<std::string>{""}));
    EXPECT_TRUE(timers[0]->Started());

    // Pushed before the timeout, while nothing is subscribed, so this value is lost and only the 2
    // is recorded.
    source_.Subject()->OnNext(1);
    EXPECT_EQ(source_.Total(), 0);
    timers[0]->Fire();
    EXPECT_EQ(source_.Live(), 1);
    source_.Subject()->OnNext(2);
    EXPECT_EQ(recorder_.Text(), "2");
    subscription.reset();
    EXPECT_EQ(source_.Live(), 0);
}

TEST_F(SchedulingOperatorTest, DelaySubscriptionDisposedEarlyStopsTheTimer) {
    services_.utilities->Initialize(timers_);
    Disposable subscription =
        source_.Observable()->DelaySubscription(std::chrono::seconds(1))->Subscribe(recorder_.Subscriber());
    const auto timer = timers_->Timers().at(0);
    subscription->Dispose();
    EXPECT_TRUE(timer->IsStopped());
    // Fires the stopped timer anyway, to show that a late timeout finds nothing to subscribe.
    timer->Fire();
    EXPECT_EQ(source_.Total(), 0);
}

TEST_F(SchedulingOperatorTest, DelaySubscriptionTimeoutRacingWithDisposeSubscribesNothingLasting) {
    services_.utilities->Initialize(timers_);
    Disposable subscription =
        source_.Observable()->DelaySubscription(std::chrono::seconds(1))->Subscribe(recorder_.Subscriber());
    const auto timer = std::static_pointer_cast<ManualTimer>(timers_->Timers().at(0));
    // The handler got past its check of the source just before the dispose: simulated by firing first.
    timer->Fire();
    subscription->Dispose();
    // Firing first did subscribe the source, so Total would not be 0 here. What counts is that the
    // disposal takes that subscription back.
    EXPECT_EQ(source_.Live(), 0);
}

// Initialize is deliberately not called. Zero and negative delays subscribe within Subscribe
// itself, so Live goes to 1 and then, with both handles held, to 2.
TEST_F(SchedulingOperatorTest, DelaySubscriptionWithoutDelayNeedsNoTimerFactory) {
    Disposable subscription =
        source_.Observable()->DelaySubscription(std::chrono::microseconds(0))->Subscribe(recorder_.Subscriber());
    EXPECT_EQ(source_.Live(), 1);
    Disposable negative =
        source_.Observable()->DelaySubscription(std::chrono::microseconds(-5))->Subscribe(recorder_.Subscriber());
    EXPECT_EQ(source_.Live(), 2);
}

TEST_F(SchedulingOperatorTest, DelaySubscriptionBeforeInitializeFails) {
    tavrin::test::CapturingLogSink sink;
    try {
        // There is no Subscribe call: the exception has to come from creating the operator. The
        // delay must be positive, since a delay of 0 works without a timer factory.
        source_.Observable()->DelaySubscription(std::chrono::microseconds(1));
        FAIL() << "no exception";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(
            std::string(e.what()).find("ObservableUtilities::Initialize must be called before invoking this method"),
            std::string::npos);
    }
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
