/*
 * Tests the decorators that carry a stream's events and publications over to a dispatcher's
 * thread, and the manager that hands out shared decorators. A test publishes on the plain origin
 * or subscription, the decorator queues the relay, and a listener on the decorator counts what
 * arrives. The queue runs in order, so draining it before the checks makes a missing event as
 * meaningful as an arrived one. Where something must change while an event is still queued, a gate
 * holds the dispatcher's thread for the length of a scope.
 */
#include "Common/System/TavrinException.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/PayloadBuilder.h"
#include "ThreadDispatchedStreamOrigin.h"
#include "ThreadDispatchedStreamSubscription.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using tavrin::test::WaitUntil;
using threading::ProducerConsumerOverflowPolicy;

// Holds a dispatcher's thread inside one piece of work until released (or 10 seconds pass).
class DispatcherGate {
public:
    // Returns once the held work has started, so work handed over afterwards queues up behind it.
    // Build the gate from another thread, since the held work blocks the thread it runs on. The
    // future is shared because std::function needs a copyable callable.
    explicit DispatcherGate(threading::IDispatcher& dispatcher) {
        dispatcher.Dispatch(
            [this, open = open_.get_future().share()] {
                // The last use of the gate by the held work. From here on it waits on its own
                // share of the future, so the gate may be destroyed as soon as it has been opened.
                reached_.set_value();
                open.wait_for(std::chrono::seconds(10));
            },
            "DispatcherGate");
        // Bounded, so a dispatcher that does not start the work delays the test instead of hanging
        // it.
        reached_.get_future().wait_for(std::chrono::seconds(10));
    }
    ~DispatcherGate() { Open(); }
    void Open() {
        // A promise takes its value once and a second set_value throws. The flag lets the
        // destructor follow an explicit Open; it is a plain bool, so both belong on one thread.
        if (!opened_) {
            opened_ = true;
            open_.set_value();
        }
    }

private:
    std::promise<void> reached_;
    std::promise<void> open_;
    bool opened_ = false;
};

class ThreadDispatchedStreamTest : public ::testing::Test {
protected:
    // The default capacity is far above what the tests here queue; the overflow test asks for 2
    // and the race test for a million.
    std::shared_ptr<threading::ThreadsafeDispatcher> MakeDispatcher(
        size_t capacity = 1000, ProducerConsumerOverflowPolicy policy = ProducerConsumerOverflowPolicy::Fail) {
        return std::make_shared<threading::ThreadsafeDispatcher>(
            threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(capacity, "StreamBusTest", policy,
                                                                                false));
    }

    // Runs on the dispatcher and waits until it did.
    void Drain(threading::IDispatcher& dispatcher) {
        // Acts as a fence: work queued earlier has run by the time the marker runs. Call it only
        // after a gate on the same dispatcher has opened, as the marker waits behind the held
        // work. A failed ASSERT here leaves this helper, not the calling test.
        std::promise<void> done;
        dispatcher.Post([&done] { done.set_value(); }, "Drain");
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }

    tavrin::test::ThreadingTestServices threading_;
    StreamTestServices services_;
    // The initializers below use the two service members above, so the declaration order matters.
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_ = MakeDispatcher();
    std::shared_ptr<IStreamOrigin> origin_ = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
};

TEST_F(ThreadDispatchedStreamTest, EventsReachListenersOnTheDispatchersThreadAtOnceWhenRaisedThere) {
    auto decorator = ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
        services_.subscriptionFactory, origin_, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    // Atomic because the listener counts on the dispatcher's thread while the test reads on its
    // own.
    std::atomic<int> onDispatcher{0}, elsewhere{0};
    auto registration = decorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        (dispatcher_->RunningInThisThread() ? onDispatcher : elsewhere)++;
        return true;
    });

    // Raised on the test's thread: the request goes from the subscription up to the origin, whose
    // decorator queues the relay.
    subscription->PublishKeyFrameRequest({boost::none, 1});
    Drain(*dispatcher_);
    EXPECT_EQ(onDispatcher.load(), 1);

    std::promise<int> heardBeforeReturn;
    dispatcher_->Dispatch(
        [&] {
            // Raised on the dispatcher's own thread, so the listener must have run before this
            // returns. A queued relay would still be waiting behind this very work and the count
            // read next would be 1, not 2.
            subscription->PublishKeyFrameRequest({boost::none, 1});
            heardBeforeReturn.set_value(onDispatcher.load());
        },
        "publish on the dispatcher");
    auto future = heardBeforeReturn.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), 2);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST_F(ThreadDispatchedStreamTest, PublicationsRunOnTheDispatcherWithTheArgumentAsItWasAtTheCall) {
    auto decorator = ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
        services_.subscriptionFactory, origin_, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    std::mutex mutex;
    std::vector<protocol::rtp::Nack> nacks;
    // Written under the mutex by the observer and combined with each call, so one call on a wrong
    // thread leaves it false for good.
    bool onDispatcher = true;
    auto registration = origin_->RegisterNackObserver([&](const protocol::rtp::Nack& nack) {
        std::lock_guard<std::mutex> lock(mutex);
        nacks.push_back(nack);
        onDispatcher = onDispatcher && dispatcher_->RunningInThisThread();
        return true;
    });
    {
        // Keeps the publication in the queue while its argument is changed below. A decorator that
        // kept a reference would deliver source 8 with packets 1, 2 and 3; a copy gives 7 with 1
        // and 2.
        DispatcherGate gate(*dispatcher_);
        protocol::rtp::Nack nack{7, {1, 2}};
        decorator->PublishNack(nack);
        nack.PacketIdentifiers.insert(3);
        nack.MediaSsrc = 8;
    }
    // Outside the scope on purpose: the gate opens as it goes, and a drain inside would wait for a
    // thread that is still held.
    Drain(*dispatcher_);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(nacks.size(), 1U);
    EXPECT_EQ(nacks[0], (protocol::rtp::Nack{7, {1, 2}}));
    EXPECT_TRUE(onDispatcher);
    // The origin decorator refuses a subscription that comes without logger, media stream id and
    // dispatcher.
    EXPECT_THROW(decorator->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none),
                 system::TavrinException);
}

TEST_F(ThreadDispatchedStreamTest, OriginDecoratorStopsRelayingAtCloseAndSubscriptionDecoratorDoesNot) {
    auto originDecorator = ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
        services_.subscriptionFactory, origin_, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto subscriptionDecorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        services_.subscriptionFactory, subscription, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    std::atomic<int> originKeyFrames{0}, subscriptionKeyFrames{0}, originClosed{0};
    auto r1 = originDecorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        ++originKeyFrames;
        return true;
    });
    auto r2 = subscriptionDecorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        ++subscriptionKeyFrames;
        return true;
    });
    auto r3 = originDecorator->RegisterOnStateChangeHandler([&](const StreamStateType& state) {
        originClosed += state == StreamStateType::kClosed ? 1 : 0;
        return true;
    });
    // The close runs on the dispatcher and itself raises the state change, so the relay may stop
    // only after that event has gone through.
    originDecorator->Close();
    Drain(*dispatcher_);
    EXPECT_EQ(originClosed.load(), 1) << "the change to kClosed made during Close is still relayed";
    EXPECT_EQ(originDecorator->GetState(), StreamStateType::kClosed);

    subscriptionDecorator->Close();
    // One request is offered to both decorators: it is raised on the inner subscription and
    // travels on to the origin. The closed origin decorator passes on none, the closed
    // subscription decorator still passes on one.
    subscription->PublishKeyFrameRequest({boost::none, 3});
    // Without the drain the expected 0 would prove nothing, as a relay could still be waiting in
    // the queue.
    Drain(*dispatcher_);
    EXPECT_EQ(originKeyFrames.load(), 0);
    EXPECT_EQ(subscriptionKeyFrames.load(), 1);
}

TEST_F(ThreadDispatchedStreamTest, QueuedEventOutlivesTheLastHolderAndTheDecoratorGoesOnTheDispatcher) {
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto decorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        services_.subscriptionFactory, subscription, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    std::atomic<int> delivered{0};
    // Kept until the end of the test so that the listener is still registered when the event is
    // delivered. It does not keep the decorator alive, as the expired weak pointer shows at the
    // end.
    auto registration = decorator->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            ++delivered;
            return true;
        },
        "test");
    std::weak_ptr<IStreamSubscription> weak = decorator;
    {
        DispatcherGate gate(*dispatcher_);
        origin_->PublishRtpMessage(pipeline::PayloadBuilder().BuildPayload());
        // Drops the test's only share. What remains is the share in the queued relay, so the
        // decorator ends on the dispatcher's thread once that work has been released.
        decorator.reset();
        EXPECT_FALSE(weak.expired()) << "the queued relay holds it";
    }
    Drain(*dispatcher_);
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ThreadDispatchedStreamTest, AListenerDisposedWhileItsEventIsQueuedIsNotCalled) {
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto decorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        services_.subscriptionFactory, subscription, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    std::atomic<int> delivered{0};
    auto registration = decorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        ++delivered;
        return true;
    });
    {
        DispatcherGate gate(*dispatcher_);
        subscription->PublishKeyFrameRequest({boost::none, 1});
        // The event is already in the queue here, so whether a listener is still registered has to
        // be judged when the event runs, not when it was raised.
        registration->Dispose();
    }
    Drain(*dispatcher_);
    EXPECT_EQ(delivered.load(), 0);
}

TEST_F(ThreadDispatchedStreamTest, AFullQueueDropsAndCountsInsteadOfThrowingAtThePublisher) {
    // Both decorators below share this queue of two, so 20 pieces of work are bound to overflow it
    // while the gate is closed.
    const auto small = MakeDispatcher(2, ProducerConsumerOverflowPolicy::Fail);
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto decorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        services_.subscriptionFactory, subscription, small, services_.eventHandlerFactory, services_.disposableFactory);
    auto originDecorator = ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
        services_.subscriptionFactory, origin_, small, services_.eventHandlerFactory, services_.disposableFactory);
    std::atomic<int> delivered{0};
    auto registration = decorator->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            ++delivered;
            return true;
        },
        "test");
    const auto payload = pipeline::PayloadBuilder().BuildPayload();
    {
        DispatcherGate gate(*small);
        // Each pass makes two attempts, one queued relay and one queued publication, 20 in all. A
        // publication that gets through is raised on the dispatcher's thread and so heard at once,
        // without needing a second place in the queue.
        for (int i = 0; i < 10; ++i) {
            EXPECT_NO_THROW(origin_->PublishRtpMessage(payload));  // relays through the subscription decorator
            EXPECT_NO_THROW(originDecorator->PublishRtpMessage(payload));
        }
    }
    // Final at this point: the loop has ended, and what is left in the queue relays in place. If
    // two attempts found room, 18 were dropped and 2 are delivered.
    const auto dropped = decorator->GetDroppedWorkCount() + originDecorator->GetDroppedWorkCount();
    EXPECT_GT(dropped, 0U);
    // Polls instead of draining, since the marker of a drain needs a place in the same small queue
    // and could be refused.
    EXPECT_TRUE(WaitUntil([&] { return delivered.load() + dropped == 20; }))
        << "every packet was either delivered or counted: " << delivered.load() << " delivered, " << dropped
        << " dropped";
}

TEST_F(ThreadDispatchedStreamTest, SubscriptionsOfTheSubscriptionDecoratorHearOnTheDispatcher) {
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto decorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        services_.subscriptionFactory, subscription, dispatcher_, services_.eventHandlerFactory,
        services_.disposableFactory);
    // A subscription made from the decorator must hear through it, not directly from the origin.
    auto further = decorator->CreateStreamSubscription(boost::none, boost::uuids::uuid{}, dispatcher_, boost::none);
    std::atomic<int> onDispatcher{0};
    auto registration = further->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            onDispatcher += dispatcher_->RunningInThisThread() ? 1 : 0;
            return true;
        },
        "test");
    // A null payload is enough, as the listener looks only at the thread it runs on.
    origin_->PublishRtpMessage(nullptr);
    Drain(*dispatcher_);
    EXPECT_EQ(onDispatcher.load(), 1);
    EXPECT_EQ(further->GetStreamId(), origin_->GetStreamId());
}

class ThreadDispatchedStreamManagerTest : public ThreadDispatchedStreamTest {
protected:
    // Declared before the manager, whose initializer takes it.
    std::shared_ptr<ThreadDispatchedStreamFactory> factory_ = std::make_shared<ThreadDispatchedStreamFactory>(
        services_.subscriptionFactory, services_.eventHandlerFactory, services_.disposableFactory);
    std::shared_ptr<ThreadDispatchedStreamManager> manager_ = std::make_shared<ThreadDispatchedStreamManager>(factory_);
};

TEST_F(ThreadDispatchedStreamManagerTest, OneDecoratorPerStreamAndExecutionContextWhileHeld) {
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    auto first = manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, dispatcher_, services_.logger);
    auto again = manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, dispatcher_, services_.logger);
    EXPECT_EQ(first, again);
    // A new wrapper around the same dispatcher. It must lead to the same decorator, so the manager
    // compares where work runs and not the address of the wrapper.
    const auto sameContext = std::make_shared<threading::ThreadsafeDispatcher>(dispatcher_);
    EXPECT_EQ(manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, sameContext, services_.logger),
              first);
    const auto otherDispatcher = MakeDispatcher();
    auto other =
        manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, otherDispatcher, services_.logger);
    EXPECT_NE(other, first);

    auto originDecorator = manager_->GetOrCreateThreadDispatchedStreamOrigin(origin_, dispatcher_, services_.logger);
    // The two interfaces differ, so both are cast to their common base for the comparison.
    EXPECT_NE(std::dynamic_pointer_cast<IStream>(originDecorator), std::dynamic_pointer_cast<IStream>(first))
        << "origins and subscriptions do not meet";
    // The subscription on two dispatchers gives two entries. The wrapper added none, and the
    // origin's decorator is not counted here.
    EXPECT_EQ(manager_->GetSubscriptionEntryCount(), 2U);

    std::weak_ptr<IStreamSubscription> weak = first;
    // Both pointers share one decorator, so both must go before it can expire. That it does shows
    // that the manager itself holds no share.
    first.reset();
    again.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager_->GetSubscriptionEntryCount(), 1U) << "the entry left with its decorator";
    // The earlier entry is gone, so a new decorator is made and the count goes from 1 back to 2.
    // It is not compared with the old one, which no longer exists.
    auto fresh = manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, dispatcher_, services_.logger);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(manager_->GetSubscriptionEntryCount(), 2U);
}

TEST_F(ThreadDispatchedStreamManagerTest, TeardownRacesWithPublishingOnAnotherThread) {
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin_);
    // The publisher runs unpaced: a queue that a loaded machine cannot overflow.
    const auto dispatcher = MakeDispatcher(1000000);
    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    std::thread publisher([&] {
        const auto payload = pipeline::PayloadBuilder().BuildPayload();
        while (!done.load()) {
            origin_->PublishRtpMessage(payload);
            subscription->PublishKeyFrameRequest({boost::none, 1});
        }
    });
    // The decorator and its registration end with each pass while the publisher keeps raising
    // events. A relay still in the queue can hold a decorator beyond its pass, and a later pass
    // may then be given the same one again.
    for (int i = 0; i < 300; ++i) {
        auto decorator =
            manager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, dispatcher, services_.logger);
        auto registration = decorator->RegisterRtpMessageHandler(
            [&](const std::shared_ptr<pipeline::Payload>&) {
                ++delivered;
                return true;
            },
            "test");
        // 100 of the 300 passes dispose explicitly first; the others leave it to the destructor,
        // so both ways race with delivery.
        if (i % 3 == 0) {
            registration->Dispose();
        }
    }
    done.store(true);
    // The thread must be joined before its captured locals go; after that nothing new is queued.
    publisher.join();
    // Listeners that are still queued write to a local counter, so the queue is emptied before the
    // test returns.
    Drain(*dispatcher);
    // The number of deliveries depends on timing and is not checked. What must hold is that no
    // entry is left once the decorators have gone.
    EXPECT_TRUE(WaitUntil([&] { return manager_->GetSubscriptionEntryCount() == 0; }));
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
