/*
 * Checks a subscriber that joins a media stream to the peer connection behind it. The subscriber
 * is built with the connection and receives its stream later through Adopt, so the tests cover the
 * time before adoption, the adoption and the life after it. Calls go inwards to the adopted
 * stream, while events come back naming the subscriber or its renderer instead of the inner
 * object. Stopping releases the connection through a clean-up that runs once, however many callers
 * ask for it. The mock connection counts clean-ups and returns one known future, which tests
 * compare by identity.
 */
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamWithPeerConnection.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "FakeRenderer.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavrin::kovra::StreamEndedReason;
using tavrin::kovra::StreamEndedState;
using tavrin::sdk::api::kovra::IActiveSubscriber;
using tavrin::sdk::api::kovra::MediaStream;
using tavrin::sdk::api::kovra::MediaStreamWithPeerConnection;
using tavrin::sdk::test::FakeRenderer;
using tavrin::sdk::test::FakeWebrtcMediaStream;
using tavrin::test::ExpectedDebugAssertions;
using tavrin::test::FailureOf;
using ::testing::Invoke;
using ::testing::NiceMock;

// Keeps the renderer it made last, so that a test can raise events on the inner renderer and read
// its calls while the application holds the wrapper.
class FakeRendererFactory : public tavrin::sdk::api::kovra::IRendererFactory {
public:
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>&, const std::shared_ptr<tavrin::webrtc::IMediaStream>&,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<tavrin::media::ILatencyMonitor>&, const boost::optional<tavrin::kovra::RendererOptions>&,
        const boost::optional<std::shared_ptr<tavrin::sdk::api::kovra::TimeShiftManager>>&) const override {
        auto renderer = std::make_shared<FakeRenderer>();
        last = renderer;
        return renderer;
    }
    mutable std::shared_ptr<FakeRenderer> last;
};

class MediaStreamWithPeerConnectionTest : public ::testing::Test {
public:
    MediaStreamWithPeerConnectionTest() {
        // The same future comes back each time, so comparing futures cannot show a repeated
        // clean-up. The counter is there for that.
        ON_CALL(*connection_, Cleanup()).WillByDefault(Invoke([this] {
            ++cleanups_;
            return cleanup_;
        }));
    }

    // One renderer factory serves both the live and the stopped role, and one timer factory drives
    // both the forced end and the limits. Each stream made here shares webrtc_.
    std::shared_ptr<MediaStream> CreateStream() {
        return MediaStream::CreateMediaStream(
            webrtc_, "origin-1", disposableFactory_, rendererFactory_, rendererFactory_, nullptr, nullptr, nullptr,
            eventHandlerFactory_, timers_,
            std::make_shared<const tavrin::sdk::api::kovra::BitRateOverridePublisherFactory>(timers_), logger_);
    }

    // The stream is adopted once the subscriber is already owned by a shared pointer. Each call
    // makes a new subscriber and stream, but on the fixture's one connection.
    std::shared_ptr<MediaStreamWithPeerConnection> CreateAdopted() {
        auto subscriber = std::make_shared<MediaStreamWithPeerConnection>(connection_, eventHandlerFactory_);
        subscriber->Adopt(CreateStream());
        return subscriber;
    }

    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("MediaStreamWithPeerConnectionTest", boost::none, false);
    std::shared_ptr<FakeRendererFactory> rendererFactory_ = std::make_shared<FakeRendererFactory>();
    std::shared_ptr<FakeWebrtcMediaStream> webrtc_ = std::make_shared<FakeWebrtcMediaStream>();
    // Must stay above cleanup_, whose initialiser uses its future factory.
    tavrin::test::ThreadingTestServices threading_;
    // Tests compare this future by identity and do not wait for it, so it needs no result.
    std::shared_ptr<tavrin::threading::IFuture<void>> cleanup_ =
        threading_.futureFactory->CreatePromise<void>("cleanup")->GetFuture()->Share();
    // Atomic because the concurrent test asks for the clean-up from several threads.
    std::atomic<int> cleanups_{0};
    std::shared_ptr<NiceMock<tavrin::webrtc::test::MockRtcPeerConnection>> connection_ =
        std::make_shared<NiceMock<tavrin::webrtc::test::MockRtcPeerConnection>>();
};

TEST_F(MediaStreamWithPeerConnectionTest, BeforeAdoptionEveryOperationGivesItsNeutralAnswer) {
    const auto subscriber = std::make_shared<MediaStreamWithPeerConnection>(connection_, eventHandlerFactory_);
    // Has to exist before the first call, because it collects the debug assertions raised from
    // then on.
    const ExpectedDebugAssertions expected;
    subscriber->Stop("x");
    subscriber->End("x");
    subscriber->SetStreamEndedCallback(nullptr);
    EXPECT_EQ(subscriber->CreateRenderer(), nullptr);
    EXPECT_TRUE(subscriber->GetAudioTracks().empty());
    EXPECT_TRUE(subscriber->GetVideoTracks().empty());
    EXPECT_TRUE(subscriber->GetTracks().empty());
    // Without a stream the answer is that it has ended, not that it is still running.
    EXPECT_EQ(subscriber->HasEnded(), StreamEndedState::EndedByPlatform);
    EXPECT_EQ(subscriber->GetInner(), nullptr);
    const auto endedInfo = subscriber->GetObservableEndedInfo();
    EXPECT_FALSE(endedInfo->HasValue());
    // The placeholder observable can be read but refuses to be set.
    EXPECT_NE(FailureOf([&] { endedInfo->SetValue({}); }).find("Cannot set value on null observable"),
              std::string::npos);
    // Each operation must have asserted exactly once under its own name, so calling one of them a
    // second time above would break this count.
    for (const char* operation : {"Stop", "End", "SetStreamEndedCallback", "CreateRenderer", "GetAudioTracks",
                                  "GetVideoTracks", "GetTracks", "HasEnded", "GetInner", "GetObservableEndedInfo"}) {
        EXPECT_EQ(expected.CountContaining(std::string("Attempting to call ") + operation +
                                           " before adopting a media stream"),
                  1u)
            << operation;
    }
    // With no stream to examine the answer is true. The assertion carries the name of the inner
    // step, TryGetMediaStream, and not that of the method called.
    EXPECT_TRUE(subscriber->EndStreamWhenBackgroundingWithoutAudioPermissions());
    EXPECT_EQ(expected.CountContaining("Attempting to call TryGetMediaStream before adopting a media stream"), 1u);
    // The clean-up works before adoption too, once.
    EXPECT_EQ(subscriber->EnsureCleanup(), cleanup_);
    EXPECT_EQ(subscriber->EnsureCleanup(), cleanup_);
    EXPECT_EQ(cleanups_.load(), 1);
}

TEST_F(MediaStreamWithPeerConnectionTest, StoppingRaisesTheStopEventOnceAndReleasesTheConnection) {
    const auto subscriber = CreateAdopted();
    std::vector<std::string> stops;
    const auto registration = subscriber->RegisterStopEventHandler(
        [&](const std::shared_ptr<IActiveSubscriber>& stopped, const std::string& reason) {
            EXPECT_EQ(stopped, subscriber);
            stops.push_back(reason);
            // The session's listener may end the stream from here.
            stopped->End(reason);
            return true;
        });
    std::vector<std::shared_ptr<tavrin::kovra::MediaStream>> ended;
    subscriber->SetStreamEndedCallback([&](const std::shared_ptr<tavrin::kovra::MediaStream>& stream, StreamEndedReason,
                                           const std::string&) { ended.push_back(stream); });

    subscriber->Stop("app-background");
    subscriber->Stop("again");
    EXPECT_EQ(stops, std::vector<std::string>{"app-background"});
    // The stop alone has started the clean-up; nothing has called EnsureCleanup yet.
    EXPECT_EQ(cleanups_.load(), 1);
    EXPECT_EQ(subscriber->HasEnded(), StreamEndedState::EndedByStop);
    ASSERT_EQ(ended.size(), 1u);
    // The application gets the subscriber it registered with, not the inner stream that raised the
    // end.
    EXPECT_EQ(ended[0], subscriber);
    // Asking after the stop returns the future of the clean-up already started and does not start
    // another.
    EXPECT_EQ(subscriber->EnsureCleanup(), cleanup_);
    EXPECT_EQ(cleanups_.load(), 1);
    // The subscriber hands out the inner stream's own observable, so both pointers are equal.
    EXPECT_EQ(subscriber->GetObservableEndedInfo(), subscriber->GetInner()->GetObservableEndedInfo());
}

TEST_F(MediaStreamWithPeerConnectionTest, WithoutEndTheStreamEndsItselfAfterFiveSeconds) {
    auto subscriber = CreateAdopted();
    std::vector<std::string> descriptions;
    subscriber->SetStreamEndedCallback([&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason,
                                           const std::string& description) { descriptions.push_back(description); });
    subscriber->Stop("maintenance");
    // No one calls End, so the inner stream does it when its wait runs out, and the subscriber's
    // callback gets the text of the stop.
    timers_->AdvanceBy(std::chrono::seconds(5));
    EXPECT_EQ(subscriber->HasEnded(), StreamEndedState::EndedByStop);
    EXPECT_EQ(descriptions, std::vector<std::string>{"maintenance"});

    // A callback whose decorator the application released is not called.
    auto released = CreateAdopted();
    int calls = 0;
    released->SetStreamEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) { ++calls; });
    // Holds the inner stream alone, so that it can still end after the subscriber has gone. The
    // static cast is valid because CreateStream made this object.
    const auto inner = std::static_pointer_cast<MediaStream>(released->GetInner());
    released.reset();
    inner->End("ended");
    EXPECT_EQ(calls, 0);
}

TEST_F(MediaStreamWithPeerConnectionTest, ASecondAdoptionIsRefusedAndTheFirstStreamStays) {
    const auto subscriber = CreateAdopted();
    const auto first = subscriber->GetInner();
    // The second stream is created inside the lambda and refused by Adopt, which fails with this
    // message and leaves the first stream in place.
    EXPECT_NE(
        FailureOf([&] { subscriber->Adopt(CreateStream()); }).find("Programming error: Calling Adopt more than once"),
        std::string::npos);
    EXPECT_EQ(subscriber->GetInner(), first);
    EXPECT_EQ(
        tavrin::sdk::api::TransparentDecoratorHelper::Unwrap(std::shared_ptr<tavrin::kovra::MediaStream>(subscriber)),
        first);
}

TEST_F(MediaStreamWithPeerConnectionTest, RenderersKeepTheStreamAndItsConnectionAliveAndPresentThemselves) {
    auto subscriber = CreateAdopted();
    // Watches the subscriber without keeping it alive.
    const std::weak_ptr<MediaStreamWithPeerConnection> weakSubscriber = subscriber;
    auto renderer = subscriber->CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    const auto wrapped = rendererFactory_->last;
    std::vector<std::shared_ptr<tavrin::kovra::Renderer>> received;
    renderer->SetVideoDisplayDimensionsChangedCallback(
        [&](const std::shared_ptr<tavrin::kovra::Renderer>& reported, const tavrin::kovra::Dimensions&) {
            received.push_back(reported);
        });
    // After this the renderer is what keeps the subscriber, and with it the connection, alive.
    subscriber.reset();
    EXPECT_FALSE(weakSubscriber.expired());
    EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_EQ(wrapped->calls.back(), "Start()");
    wrapped->RaiseVideoDisplayDimensionsChanged({640, 360});
    ASSERT_EQ(received.size(), 1u);
    // The event is raised on the inner renderer, but the application must see the renderer it was
    // given.
    EXPECT_EQ(received[0], renderer);
    // The recorded entry holds the renderer strongly. Without this line the reset below would not
    // release it, and the subscriber would not expire.
    received.clear();

    renderer.reset();
    EXPECT_TRUE(weakSubscriber.expired());
    // Raised after the application let go: dropped.
    wrapped->RaiseVideoDisplayDimensionsChanged({640, 360});
    EXPECT_TRUE(received.empty());
    // Letting everything go without a stop does not clean up the connection.
    EXPECT_EQ(cleanups_.load(), 0);
}

TEST_F(MediaStreamWithPeerConnectionTest, ConcurrentCleanupsCleanTheConnectionOnce) {
    const auto subscriber = CreateAdopted();
    // Sized before the threads start. Each thread writes its own element and the vector does not
    // grow, so the references stay valid.
    std::vector<std::shared_ptr<tavrin::threading::IFuture<void>>> futures(4);
    std::vector<std::thread> callers;
    for (auto& future : futures) {
        // The loop variable is itself a reference, so the capture refers to the element in the
        // vector and outlives the iteration.
        callers.emplace_back([&subscriber, &future] { future = subscriber->EnsureCleanup(); });
    }
    // Every thread must have finished before the futures are read.
    for (auto& caller : callers) {
        caller.join();
    }
    for (const auto& future : futures) {
        EXPECT_EQ(future, cleanup_);
    }
    EXPECT_EQ(cleanups_.load(), 1);
}

TEST_F(MediaStreamWithPeerConnectionTest, OnlyStreamsWithKnownPayloadsEndOnBackgrounding) {
    const auto subscriber = CreateAdopted();
    // The fake's tracks describe no payload type the system knows.
    webrtc_->AddTrack(std::make_shared<tavrin::sdk::test::FakeWebrtcTrack>(
        tavrin::protocol::sdp::SdpMediaValueType::kAudio, boost::uuids::uuid{{1}}));
    // The stream has a track, but none with a known payload, so it may go on in the background.
    EXPECT_FALSE(subscriber->EndStreamWhenBackgroundingWithoutAudioPermissions());
    subscriber->Stop("ended");
    // Created after the stop, so that it counts just the assertion of the question below.
    const ExpectedDebugAssertions expected;
    // The same question now gets the opposite answer: once stopped, the stream has nothing left to
    // examine, and this is reported with one assertion.
    EXPECT_TRUE(subscriber->EndStreamWhenBackgroundingWithoutAudioPermissions());
    EXPECT_EQ(expected.Count(), 1u);
}

}  // namespace
