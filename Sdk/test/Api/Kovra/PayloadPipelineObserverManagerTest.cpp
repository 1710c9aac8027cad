/*
 * Checks how the manager carries native frames from a pipeline's observers to the application's
 * callbacks. The fixture pairs two fake video tracks with one fake observer each and builds the
 * manager over them. A test registers a named callback through an SDK track object, raises a frame
 * on an observer and compares the names that were recorded. The observers' listener counts show
 * besides whether a registration was added, replaced or removed.
 */
#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/PayloadPipelineObserverManager.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"

#include "FakePayloadPipelineObserver.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::protocol::sdp::SdpMediaValueType;
using tavrin::sdk::api::kovra::LoggingMediaStreamTrack;
using tavrin::sdk::api::kovra::MediaStreamTrack;
using tavrin::sdk::api::kovra::PayloadPipelineObserverManager;
using tavrin::sdk::api::kovra::PayloadPipelineObserverManagerBuilderFactory;
using tavrin::sdk::test::CountingNativeFrameNotification;
using tavrin::sdk::test::FakePayloadPipelineObserver;
using tavrin::sdk::test::FakeWebrtcTrack;

// Sets the first byte and leaves the rest zero, so different values give different ids: Id(1) and
// Id(2) differ in that byte alone.
boost::uuids::uuid Id(uint8_t value) {
    return boost::uuids::uuid{{value}};
}

// Two video tracks of one pipeline, each with its observer, and the SDK's track objects over them.
class PayloadPipelineObserverManagerTest : public ::testing::Test {
public:
    // Makes a new object on each call. Two calls for first_ give two objects over one track, so a
    // test that uses both shows that the manager matches the underlying track and not the wrapper.
    std::shared_ptr<MediaStreamTrack> SdkTrack(const std::shared_ptr<FakeWebrtcTrack>& track) const {
        return std::make_shared<MediaStreamTrack>(track, disposableFactory_, nullptr);
    }

    // Raises one frame on the observer and returns the names of the callbacks that saw it.
    std::vector<std::string> Raise(FakePayloadPipelineObserver& observer) {
        // Emptied first, so the result holds this frame's callbacks only. The list is returned
        // straight after the notification, which works because the callbacks run inside that call.
        seen_.clear();
        const CountingNativeFrameNotification notification(++frames_);
        observer.OnNativeFrameNotification(notification);
        return seen_;
    }

    // The callback keeps its own copy of the name but writes through the fixture, into the same
    // list that Raise empties and returns. It must not run once the fixture is gone.
    PayloadPipelineObserverManager::FrameReadyCallback Recording(const std::string& name) {
        return [this, name](const tavrin::kovra::FrameNotification&) { seen_.push_back(name); };
    }

    const std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    const std::shared_ptr<FakeWebrtcTrack> first_ = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, Id(1));
    const std::shared_ptr<FakeWebrtcTrack> second_ =
        std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, Id(2));
    const std::shared_ptr<FakePayloadPipelineObserver> firstObserver_ = std::make_shared<FakePayloadPipelineObserver>();
    const std::shared_ptr<FakePayloadPipelineObserver> secondObserver_ =
        std::make_shared<FakePayloadPipelineObserver>();
    // Built from the tracks and observers above, so it has to stay below them. The fixture keeps
    // its own references to the observers, which lets a test look at them after the manager is
    // gone.
    std::shared_ptr<PayloadPipelineObserverManager> manager_ = PayloadPipelineObserverManagerBuilderFactory()
                                                                   .CreateBuilder()
                                                                   .AddTrackAndObserver(first_, firstObserver_)
                                                                   .AddTrackAndObserver(second_, secondObserver_)
                                                                   .Build();
    std::vector<std::string> seen_;
    uint64_t frames_ = 0;
};

TEST_F(PayloadPipelineObserverManagerTest, EachTrackHasAtMostOneCallbackOnItsOwnObserver) {
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_), Recording("A"));
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(second_), Recording("other track"));
    // Both tracks have a callback at this point, yet a frame on the first observer reaches only
    // "A".
    EXPECT_EQ(Raise(*firstObserver_), std::vector<std::string>{"A"});

    // A new track object over the same track replaces the callback, it does not add one.
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_), Recording("B"));
    EXPECT_EQ(Raise(*firstObserver_), std::vector<std::string>{"B"});
    // The result above shows that "A" no longer runs; the count shows that its listener was really
    // removed and not left behind beside the new one.
    EXPECT_EQ(firstObserver_->GetNativeFrameListenerCount(), 1u);

    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_), nullptr);
    EXPECT_TRUE(Raise(*firstObserver_).empty());
    EXPECT_EQ(firstObserver_->GetNativeFrameListenerCount(), 0u);
    // Clearing a track without a callback changes nothing.
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_), nullptr);
    // The second track's callback has outlived every change made to the first: replacing it,
    // clearing it and clearing it again.
    EXPECT_EQ(Raise(*secondObserver_), std::vector<std::string>{"other track"});
}

TEST_F(PayloadPipelineObserverManagerTest, TheApplicationsDecoratedTrackReachesItsObserver) {
    const auto logger = std::make_shared<tavrin::logging::Logger>("KovraApi", boost::none, false);
    // Wrapped twice on purpose. Removing only one layer would still leave a logging track, so the
    // manager has to go on until it reaches the SDK's own track.
    const auto decorated = std::make_shared<LoggingMediaStreamTrack>(
        std::make_shared<LoggingMediaStreamTrack>(SdkTrack(second_), logger), logger);
    manager_->SetFrameReadyCallbackForTrack(decorated, Recording("decorated"));
    EXPECT_EQ(Raise(*secondObserver_), std::vector<std::string>{"decorated"});
}

TEST_F(PayloadPipelineObserverManagerTest, ForeignTracksChangeNothingAndOnlyTracksOfAnotherClassAreReported) {
    // Created before the first call, so the loop below sees whatever that call logs.
    tavrin::test::CapturingLogSink log;
    const auto foreign = std::make_shared<FakeWebrtcTrack>(SdpMediaValueType::kVideo, Id(9));
    // This track is of the SDK's own class, but its id 9 belongs to neither pair, so no listener
    // is added and nothing is logged.
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(foreign), Recording("foreign"));
    EXPECT_EQ(firstObserver_->GetNativeFrameListenerCount() + secondObserver_->GetNativeFrameListenerCount(), 0u);
    for (const auto& line : log.Lines()) {
        ADD_FAILURE() << "a track of another pipeline is no error: " << line.message;
    }

    // A burst of tracks that are not the SDK's own: the log-only check writes once per site and window.
    const tavrin::test::ExpectedDebugAssertions expected;
    const auto alien = std::make_shared<tavrin::sdk::test::MockMediaStreamTrack>();
    for (int call = 0; call < 3; ++call) {
        manager_->SetFrameReadyCallbackForTrack(alien, Recording("alien"));
    }
    // A null track takes the same path as the alien one. With this call four registrations have
    // been refused, and the log still holds a single report.
    manager_->SetFrameReadyCallbackForTrack(nullptr, Recording("null"));
    int reports = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("Unable to extract underlying media stream track") != std::string::npos) {
            ++reports;
            // The message names the source file that raised it, so moving or renaming that file
            // means changing this text as well.
            EXPECT_NE(line.message.find("Sdk/src/Api/Kovra/PayloadPipelineObserverManager.cpp:"), std::string::npos)
                << line.message;
            EXPECT_EQ(line.level, static_cast<int>(tavrin::logging::LogLevel::Warn));
        }
    }
    EXPECT_EQ(reports, 1);
    // Only a lower bound, unlike the log line, whose number is fixed at one.
    EXPECT_GE(expected.CountContaining("Unable to extract underlying media stream track"), 1u);
    EXPECT_EQ(firstObserver_->GetNativeFrameListenerCount() + secondObserver_->GetNativeFrameListenerCount(), 0u);
}

TEST_F(PayloadPipelineObserverManagerTest, ALaterPairForTheSameTrackWinsAndDestructionEndsEveryCallback) {
    const auto later = std::make_shared<FakePayloadPipelineObserver>();
    // The first track appears twice, so three pairs give two entries, and Id(1) leads to the
    // observer named last.
    const auto map = PayloadPipelineObserverManager::GetTrackId2ObserverMap(
        {{first_, firstObserver_}, {second_, secondObserver_}, {first_, later}});
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(Id(1)), later);

    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_), Recording("A"));
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(second_), Recording("B"));
    // Each observer has one listener here, and destroying the manager must remove both. The
    // observers live on in the fixture, so a frame can still be raised to show that nobody
    // receives it.
    manager_.reset();
    EXPECT_EQ(firstObserver_->GetNativeFrameListenerCount() + secondObserver_->GetNativeFrameListenerCount(), 0u);
    EXPECT_TRUE(Raise(*firstObserver_).empty());
}

TEST_F(PayloadPipelineObserverManagerTest, TheCallbackCanDropTheFrameItIsShown) {
    manager_->SetFrameReadyCallbackForTrack(SdkTrack(first_),
                                            [](const tavrin::kovra::FrameNotification& frame) { frame.Drop(); });
    // The same notification is raised twice so that its counter adds up: one drop for each frame
    // makes 2. A listener that left after its first frame would stop at 1.
    const CountingNativeFrameNotification notification(1);
    firstObserver_->OnNativeFrameNotification(notification);
    firstObserver_->OnNativeFrameNotification(notification);
    EXPECT_EQ(notification.drops, 2) << "the listener stays registered after each frame";
}

}  // namespace
