/*
 * Checks how a handle joins a publisher to a peer connection: what it answers before it adopts a
 * publisher, what it passes on afterwards, and when it asks the connection to clean up. The mock
 * connection counts its Cleanup calls and returns one shared future, so a test can see both how
 * often the clean-up ran and whose future a caller received. That future stays pending until a
 * test resolves its promise. Publishers run either on an inline dispatcher, whose effects the
 * tests read right after the call, or on a consumer thread that a test blocks to hold work in the
 * queue. The blocking tests need a fixed order: create the dispatcher, adopt, block, act, then
 * release.
 */
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/Publisher.h"
#include "Api/Kovra/PublisherWithPeerConnection.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "Webrtc/ThreadSafeRtcPeerConnection.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"

#include <boost/uuid/uuid.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavrin::kovra::StreamEndedReason;
using tavrin::sdk::api::kovra::MediaStream;
using tavrin::sdk::api::kovra::Publisher;
using tavrin::sdk::api::kovra::PublisherWithPeerConnection;
using tavrin::sdk::test::FakeWebrtcMediaStream;
using tavrin::sdk::test::FakeWebrtcTrack;
using tavrin::test::ExpectedDebugAssertions;
using tavrin::test::FailureOf;
using ::testing::Invoke;
using ::testing::NiceMock;

// A WebRTC stream of one audio track: a publisher needs a track for its data quality.
std::shared_ptr<FakeWebrtcMediaStream> PublisherWithPeerConnectionOneTrackStream() {
    // The braces set the first byte of the id to 9 and leave the rest zero, so the track has an id
    // other than the nil one.
    return std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{
        std::make_shared<FakeWebrtcTrack>(tavrin::protocol::sdp::SdpMediaValueType::kAudio, boost::uuids::uuid{{9}})});
}

// Members are built in declaration order, and several initialisers use earlier ones, such as
// threading_ for the dispatchers and the clean-up promise, so a new member must come after what it
// needs.
class PublisherWithPeerConnectionTest : public ::testing::Test {
public:
    // The action captures the fixture, so no Cleanup may reach the mock once the fixture is gone.
    // It is only a default: a test can install another, as the last one does.
    PublisherWithPeerConnectionTest() {
        ON_CALL(*connection_, Cleanup()).WillByDefault(Invoke([this] {
            ++cleanups_;
            return connectionCleanup_;
        }));
    }

    // The dispatcher decides on which thread the publisher works. The stop callback is empty, so
    // stopping a publisher made here leaves no trace of its own.
    std::shared_ptr<Publisher> CreatePublisher(const std::shared_ptr<Publisher::Dispatcher>& dispatcher) {
        const auto stream = MediaStream::CreateMediaStream(
            PublisherWithPeerConnectionOneTrackStream(), "origin-1", disposableFactory_, nullptr, nullptr, nullptr,
            nullptr, nullptr, eventHandlerFactory_, timers_,
            std::make_shared<const tavrin::sdk::api::kovra::BitRateOverridePublisherFactory>(timers_), logger_);
        return Publisher::CreatePublisher(
            dataQualityFactory_, dispatcher, "stream-1", stream,
            [](const std::shared_ptr<Publisher>&, const std::string&) {}, disposableFactory_, logger_);
    }

    // Must run before BlockConsumer, because it fills consumer_. The publisher's dispatcher wraps
    // that same queue, so work a test dispatches directly lines up with the publisher's own. With
    // the Fail policy a full queue refuses work by throwing rather than making the caller wait.
    std::shared_ptr<Publisher::Dispatcher> ConsumerDispatcher() {
        consumer_ = threading_.dispatcherFactory->EnsureThreadSafety(
            threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
                100, "Publisher stream-1", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false));
        return std::make_shared<Publisher::Dispatcher>(consumer_, threading_.futureFactory);
    }

    // Blocks the consumer until the returned promise is set.
    std::shared_ptr<std::promise<void>> BlockConsumer() {
        // The promises are shared with the queued task, which may still be inside set_value when
        // this method returns. If a test leaves early and drops the returned promise, its
        // destruction also makes the future ready, so the consumer is not held for good.
        auto release = std::make_shared<std::promise<void>>();
        auto entered = std::make_shared<std::promise<void>>();
        auto released = std::make_shared<std::shared_future<void>>(release->get_future().share());
        consumer_->Dispatch(
            [entered, released] {
                entered->set_value();
                released->wait();
            },
            "block");
        // Waits until the blocker is running, not just queued. From here on, whatever is
        // dispatched stays in the queue, and the blocker itself takes up none of its room.
        entered->get_future().wait();
        return release;
    }

    // Polls for at least five seconds (1000 sleeps of 5 ms) before giving up. The condition is
    // read from the test's thread while others change it, so it should use atomics or locks.
    static bool WaitUntil(const std::function<bool()>& condition) {
        for (int attempt = 0; attempt < 1000 && !condition(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asks once more, so that a change during the last sleep still counts.
        return condition();
    }

    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("PublisherWithPeerConnectionTest", boost::none, false);
    tavrin::test::ThreadingTestServices threading_;
    // Used where a test needs no second thread: End and its consequences are checked straight
    // after the call, without waiting.
    std::shared_ptr<Publisher::Dispatcher> inlineDispatcher_ = std::make_shared<Publisher::Dispatcher>(
        std::make_shared<tavrin::threading::ThreadsafeDispatcher>(timers_), threading_.futureFactory);
    std::shared_ptr<const tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory> dataQualityFactory_ =
        std::make_shared<const tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory>(
            std::make_shared<const tavrin::sdk::api::kovra::DataQualityInfoBuilderFactory>(), disposableFactory_,
            eventHandlerFactory_, timers_, std::make_shared<tavrin::test::SettableTimeProvider>(), logger_);
    // Null until ConsumerDispatcher has been called.
    std::shared_ptr<tavrin::threading::ThreadsafeDispatcher> consumer_;

    std::shared_ptr<tavrin::threading::IPromise<void>> connectionCleanupPromise_ =
        threading_.futureFactory->CreatePromise<void>("cleanup");
    // Sharing the future lets several callers hold the same object, so the tests can compare
    // pointers to tell this future from one the handle made.
    std::shared_ptr<tavrin::threading::IFuture<void>> connectionCleanup_ =
        connectionCleanupPromise_->GetFuture()->Share();
    // Atomic because Cleanup can run on a consumer thread while the test reads the count.
    std::atomic<int> cleanups_{0};
    std::shared_ptr<NiceMock<tavrin::webrtc::test::MockRtcPeerConnection>> connection_ =
        std::make_shared<NiceMock<tavrin::webrtc::test::MockRtcPeerConnection>>();
};

TEST_F(PublisherWithPeerConnectionTest, BeforeAdoptionEveryCallAnswersItsDefaultAndSaysSo) {
    const auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    // Has to exist before the first premature call, since the loop below counts the assertions of
    // all of them.
    const ExpectedDebugAssertions expected;
    EXPECT_EQ(handle->GetStreamId(), "");
    // Without a publisher the handle counts as ended, although its ended info below holds no
    // value.
    EXPECT_TRUE(handle->HasEnded());
    EXPECT_FALSE(handle->IsDetached());
    handle->Stop("ended");
    handle->End("ended");
    handle->SetPublisherEndedCallback(nullptr);
    handle->SetDataQualityChangedCallback(nullptr);
    EXPECT_NE(handle->LimitBandwidth(1000), nullptr);
    const auto endedInfo = handle->GetObservableEndedInfo();
    EXPECT_FALSE(endedInfo->HasValue());
    EXPECT_EQ(endedInfo->GetValueOrDefault(), tavrin::kovra::PublisherEndedInfo());
    EXPECT_NE(FailureOf([&] { endedInfo->GetValue(); }).find("Null observable has no value"), std::string::npos);
    // Nothing will ever be delivered, so there is no subscription to hold: the result is null and
    // the callback must not run.
    EXPECT_EQ(endedInfo->Subscribe([](const auto&) { ADD_FAILURE(); }), nullptr);
    // One assertion is expected for each operation. The words around the name keep the entries
    // apart: "call End before" does not match the message for HasEnded.
    for (const char* operation : {"GetStreamId", "HasEnded", "Stop", "End", "SetPublisherEndedCallback",
                                  "SetDataQualityChangedCallback", "LimitBandwidth", "GetObservableEndedInfo"}) {
        EXPECT_EQ(
            expected.CountContaining(std::string("Attempting to call ") + operation + " before adopting a publisher"),
            1u)
            << operation;
    }

    // Without a publisher the clean-up goes to the connection at once, once.
    const auto cleanup = handle->EnsureCleanup();
    // With no publisher there is no queue to wait for, so the caller gets the connection's own
    // future, and a second call returns it again.
    EXPECT_EQ(cleanup, connectionCleanup_);
    EXPECT_EQ(handle->EnsureCleanup(), cleanup);
    EXPECT_EQ(cleanups_.load(), 1);
    // A clean-up that completes lets the handle go at once.
    connectionCleanupPromise_->Resolve();
}

TEST_F(PublisherWithPeerConnectionTest, ASecondAdoptionIsRefusedAndTheFirstStays) {
    const auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    const auto first = CreatePublisher(inlineDispatcher_);
    // The second argument is what IsDetached reports from now on.
    handle->Adopt(first, true);
    EXPECT_TRUE(handle->IsDetached());
    EXPECT_NE(FailureOf([&] {
                  // Passes false where the first adoption passed true, so that IsDetached would
                  // give away a refused call that had still changed the handle.
                  handle->Adopt(CreatePublisher(inlineDispatcher_), false);
              }).find("Programming error: Calling Adopt more than once"),
              std::string::npos);
    EXPECT_TRUE(handle->IsDetached());
    // Ends the first publisher directly, not through the handle. That the handle then reports the
    // end and cleans up shows it is still attached to the first one.
    first->End("ended");
    EXPECT_TRUE(handle->HasEnded());
    EXPECT_EQ(cleanups_.load(), 1);
    connectionCleanupPromise_->Resolve();
}

TEST_F(PublisherWithPeerConnectionTest, ThePublishersEndCleansUpTheConnectionAndCallbacksSeeTheHandle) {
    auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    const auto publisher = CreatePublisher(inlineDispatcher_);
    handle->Adopt(publisher, false);
    std::vector<std::shared_ptr<tavrin::kovra::Publisher>> ended;
    // The callback is set on the handle and must receive the handle, not the inner publisher, so
    // that an application sees the object it was given.
    handle->SetPublisherEndedCallback([&](const std::shared_ptr<tavrin::kovra::Publisher>& publisherEnded,
                                          StreamEndedReason, const std::string&) { ended.push_back(publisherEnded); });
    EXPECT_EQ(handle->GetStreamId(), "stream-1");

    handle->Stop("ended");
    // Stopping is not enough to release the connection; only the end that follows starts the
    // clean-up.
    EXPECT_EQ(cleanups_.load(), 0);
    handle->End("ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], handle);
    EXPECT_EQ(cleanups_.load(), 1);
    // The end has already begun the clean-up, so this call only fetches its future and the count
    // stays at 1.
    const auto cleanup = handle->EnsureCleanup();
    EXPECT_EQ(cleanups_.load(), 1);
    // A wait of zero reads the state without blocking. The future is pending because the
    // connection has not finished yet, and it becomes ready only after the promise is resolved.
    EXPECT_EQ(cleanup->WaitFor(std::chrono::microseconds(0)), tavrin::threading::FutureStatus::Timeout);
    connectionCleanupPromise_->Resolve();
    EXPECT_EQ(cleanup->WaitFor(std::chrono::seconds(5)), tavrin::threading::FutureStatus::Ready);
    // Drops the test's own reference; the vector of ended publishers holds another until the scope
    // closes.
    handle.reset();
}

TEST_F(PublisherWithPeerConnectionTest, CleanupWaitsForThePublishersQueuedWorkAndRunsOnceForConcurrentCallers) {
    const auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    const auto publisher = CreatePublisher(ConsumerDispatcher());
    handle->Adopt(publisher, false);
    const auto release = BlockConsumer();

    // Sized up front so that the references the threads take stay valid. Each thread writes its
    // own element, so no lock is needed, and the joins make the results visible here.
    std::vector<std::shared_ptr<tavrin::threading::IFuture<void>>> futures(4);
    std::vector<std::thread> callers;
    for (auto& future : futures) {
        callers.emplace_back([&handle, &future] { future = handle->EnsureCleanup(); });
    }
    // The joins return while the consumer is still blocked, which shows that EnsureCleanup does
    // not wait for the publisher's queue.
    for (auto& caller : callers) {
        caller.join();
    }
    for (const auto& future : futures) {
        EXPECT_EQ(future, futures[0]);
    }
    // The clean-up sits behind the blocker, so the connection has not been touched yet.
    EXPECT_EQ(cleanups_.load(), 0);
    release->set_value();
    // The clean-up now runs on the consumer thread at a moment the test cannot know, hence the
    // polling.
    EXPECT_TRUE(WaitUntil([this] { return cleanups_ == 1; }));
    connectionCleanupPromise_->Resolve();
    EXPECT_EQ(futures[0]->WaitFor(std::chrono::seconds(5)), tavrin::threading::FutureStatus::Ready);
    EXPECT_EQ(cleanups_.load(), 1);
}

TEST_F(PublisherWithPeerConnectionTest, ACleanupThatCannotBeQueuedStillCompletesItsGuardAndReleasesTheConnection) {
    const auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    const auto publisher = CreatePublisher(ConsumerDispatcher());
    handle->Adopt(publisher, false);
    const auto release = BlockConsumer();
    // Fill the queue until the dispatcher refuses work.
    for (int queued = 0; queued < 200; ++queued) {
        try {
            consumer_->Dispatch([] {}, "filler");
        } catch (const std::exception&) {
            break;
        }
    }

    // The queue has no room for the clean-up, so it runs within this call. The result is the
    // connection's own future and the count is already 1, although the consumer is still blocked.
    const auto cleanup = handle->EnsureCleanup();
    EXPECT_EQ(cleanup, connectionCleanup_);
    EXPECT_EQ(cleanups_.load(), 1);
    EXPECT_EQ(handle->EnsureCleanup(), cleanup);
    release->set_value();
    // Freeing the consumer must not bring a second clean-up.
    EXPECT_EQ(cleanups_.load(), 1);
    connectionCleanupPromise_->Resolve();
}

TEST_F(PublisherWithPeerConnectionTest, ReleasedOnThePublishersThreadItNeitherWaitsNorLeavesTheConnection) {
    auto handle = std::make_shared<PublisherWithPeerConnection>(connection_);
    const auto publisher = CreatePublisher(ConsumerDispatcher());
    handle->Adopt(publisher, false);
    const auto release = BlockConsumer();
    // Queued behind the blocker and ahead of the task that releases the handle, so on the consumer
    // thread the clean-up comes first.
    handle->EnsureCleanup();
    const auto start = std::chrono::steady_clock::now();
    std::promise<void> destroyed;
    // Destroys the reference on the very thread that serves the publisher's queue. A destructor
    // that waited there for queued work would wait for itself. The connection's future is never
    // resolved in this test, so waiting for that would not end either.
    consumer_->Dispatch(
        [&handle, &destroyed] {
            handle.reset();
            destroyed.set_value();
        },
        "release the handle");
    release->set_value();
    ASSERT_EQ(destroyed.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Tells an immediate release from one that sat out a time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // Lets the publisher's remaining work run, so that the count below is final.
    publisher->WaitForPendingOperationsToComplete()->Wait();
    EXPECT_EQ(cleanups_.load(), 1);
}

TEST_F(PublisherWithPeerConnectionTest, ReleasedInsideTheConnectionsOwnCleanupItDoesNotWaitForThatCleanup) {
    // The connection's dispatcher, where its clean-up runs, as in the session's thread-safe connections.
    const auto connectionQueue = threading_.dispatcherFactory->EnsureThreadSafety(
        threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            100, "Connection", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false));
    // Puts the mock behind a wrapper that works on connectionQueue, giving the connection a thread
    // apart from the publisher's.
    const auto facade = std::make_shared<tavrin::webrtc::ThreadSafeRtcPeerConnection>(
        connection_, connectionQueue, threading_.dispatcherFactory->CreateWaitableDispatcher(connectionQueue), logger_,
        std::make_shared<tavrin::event::EventHandlerFactory>(disposableFactory_), std::chrono::seconds(10));
    auto handle = std::make_shared<PublisherWithPeerConnection>(facade);
    const auto publisher = CreatePublisher(ConsumerDispatcher());
    handle->Adopt(publisher, false);
    // The inner clean-up drops the last reference to the handle, as it drops the session's connection callbacks.
    auto last = std::make_shared<std::shared_ptr<PublisherWithPeerConnection>>(handle);
    std::promise<void> released;
    // Replaces the fixture's default action. The promise is resolved before the reference is
    // dropped, yet the wrapper's Cleanup is still on this thread's stack, so a destructor waiting
    // for that outer clean-up would block the thread that has to finish it.
    ON_CALL(*connection_, Cleanup()).WillByDefault(Invoke([this, last, &released, cleanup = connectionCleanup_] {
        ++cleanups_;
        connectionCleanupPromise_->Resolve();
        last->reset();
        released.set_value();
        return cleanup;
    }));
    // The clean-up reaches the connection only once the test's own reference is gone.
    const auto release = BlockConsumer();
    // Order matters: the clean-up is queued while the consumer is blocked, then the test lets go,
    // so the reference in last is the one dropped inside Cleanup.
    handle->EnsureCleanup();
    handle.reset();
    const auto start = std::chrono::steady_clock::now();
    release->set_value();
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(cleanups_.load(), 1);
    // The clean-up is still returning on the connection's thread: let it finish before the fixture goes.
    std::promise<void> drained;
    // Runs behind the clean-up in the same queue, so once it has run, nothing there still uses the
    // fixture.
    connectionQueue->Dispatch([&drained] { drained.set_value(); }, "drain");
    ASSERT_EQ(drained.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
