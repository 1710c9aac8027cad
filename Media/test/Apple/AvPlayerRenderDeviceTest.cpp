/*
 * Tests of a render device that plays a playlist through the platform player, driven by control
 * payloads and by events raised on the player and its item. The fixture ties the main queue to the
 * test thread and makes devices that report to a shared recorder. The tests push payloads into
 * Render, read statuses, failures and times from the recorder and inspect the player the device
 * exposes. The last test goes through the builder instead. Log text and debug assertions cover the
 * rest, and their capture has to start before the call that produces them.
 */
#include "Apple/AvPlayerRenderDevice.h"
#include "Media/Apple/AvPlayerRenderDeviceBuilder.h"

#include "Platform/Display/Layer.h"
#include "Platform/Player/Player.h"
#include "Platform/Player/PlayerItem.h"
#include "Platform/Player/PlayerLayer.h"

#include "Media/IRenderDeviceState.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Common/System/Uri.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace apple {
namespace {

using pipeline::control::ControlPayloadInfo;
using pipeline::control::ControlPayloadType;
using S = RenderDevicePlaybackStatus;

// Records what the device reports.
class RecordingState final : public IRenderDeviceState {
public:
    // The three register methods drop the handler and return null, as there is no registration to
    // undo. Tests read the vectors below instead of subscribing.
    std::unique_ptr<disposable::IDisposable> RegisterFailureEventHandler(
        const FailureEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterPlaybackStatusChangedEventHandler(
        const PlaybackStatusEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamTimeChangedEventHandler(
        const StreamTimeEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    // Appends without filtering, so a report that the device repeats shows up as an extra entry.
    // The tests that expect one entry rely on this.
    void OnFailureEvent(const RenderDeviceFailureType& type, const std::string& message) override {
        failures.emplace_back(type, message);
    }
    void OnPlaybackStatusChangedEvent(const RenderDevicePlaybackStatus& status) override { statuses.push_back(status); }
    // Keeps the bare microsecond count, so that tests can compare with plain integers.
    void OnStreamTimeChangedEvent(const std::chrono::microseconds& time) override { times.push_back(time.count()); }

    // No lock guards these vectors. Reports have to arrive on the thread that reads them, or be
    // finished before it reads.
    std::vector<std::pair<RenderDeviceFailureType, std::string>> failures;
    std::vector<RenderDevicePlaybackStatus> statuses;
    std::vector<int64_t> times;
};

// Wraps a control command in the payload form that Render takes. The media type and the payload
// info both have to say control.
std::shared_ptr<pipeline::Payload> Control(const ControlPayloadInfo& info) {
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kControl)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

class AvPlayerRenderDeviceTest : public testing::Test {
protected:
    // Runs after the members are built and before a test body makes a device. The binding comes
    // first, so that the pending work is run with this thread as the main one.
    AvPlayerRenderDeviceTest() {
        threading::apple::MainQueue::Instance().BindToCallingThread();
        threading::apple::MainQueue::Instance().RunPending();
    }

    // Passes a ready callback and no layer reference. The callback captures the fixture by raw
    // pointer, so a device must not call it once the fixture is gone; the tests hold their devices
    // as locals.
    std::shared_ptr<AvPlayerRenderDevice> Device() {
        return AvPlayerRenderDevice::CreateAvPlayerRenderDevice(
            [this](void* layer) { layers_.push_back(static_cast<platform::display::Layer*>(layer)); }, boost::none,
            "https://example.com/live/stream.m3u8", video::AspectRatioMode::Automatic, state_, Dispatcher(),
            observables_, logger_);
    }

    // Built from the inside out: a GUI thread dispatcher, made thread safe, then made waitable.
    std::shared_ptr<AvPlayerRenderDevice::Dispatcher> Dispatcher() const {
        return threading_.dispatcherFactory->CreateWaitableDispatcher(threading_.dispatcherFactory->EnsureThreadSafety(
            threading_.dispatcherFactory->CreateGuiThreadDispatcher()));
    }

    tavrin::test::ThreadingTestServices threading_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    // Uses disposables_ in its initializer, so it has to stay declared below it: members are built
    // in order of declaration.
    std::shared_ptr<const observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    // Shared between the test and its device, which is how the test sees the reports.
    std::shared_ptr<RecordingState> state_ = std::make_shared<RecordingState>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("PlayerTest", boost::none, false);
    // Gets one entry for each call of the ready callback, so its size counts how often a layer was
    // handed out.
    std::vector<platform::display::Layer*> layers_;
};

// Walks one device through its whole life: commands before a player exists, play, seek, pause,
// stop and play again. The order matters, since the expected status list and the counters add up
// over the steps.
TEST_F(AvPlayerRenderDeviceTest, ControlPayloadsPlayPauseSeekAndStopThePlaylist) {
    const auto device = Device();
    std::ostringstream printed;
    device->Print(&printed);
    EXPECT_EQ(printed.str(), "AvPlayerRenderDevice[File=stream.m3u8]");

    // Before the first play: a stop, a pause and a seek do nothing and report nothing.
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kStop)));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPause)));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kSeekRelative, std::chrono::microseconds(1000000))));
    // Ready is in the list although nothing has been played yet, so later expectations start with
    // it too.
    EXPECT_EQ(state_->statuses, (std::vector<S>{S::Ready}));
    EXPECT_EQ(device->GetPlayer(), nullptr);

    // Two plays set up once and send play twice; the repeated status is not reported again.
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    const auto player = device->GetPlayer();
    ASSERT_NE(player, nullptr);
    // Both plays reach the same player, while the layer count of one below shows that the setup
    // was not repeated.
    EXPECT_EQ(player->GetPlayCount(), 2u);
    EXPECT_EQ(player->GetActionAtItemEnd(), platform::player::Player::kActionAtItemEndPause);
    EXPECT_EQ(player->GetItem()->GetUrl(), "https://example.com/live/stream.m3u8");
    ASSERT_EQ(layers_.size(), 1u);
    EXPECT_EQ(device->GetPlayerLayer()->GetVideoGravity(), "AVLayerVideoGravityResizeAspectFill");

    // Offsets in microseconds are cut to whole milliseconds.
    player->SeekToTime(10);
    // -1500 microseconds are cut towards zero to -1 ms, which gives 10 - 0.001 = 9.999. Rounding
    // down would give -2 ms and 9.998.
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kSeekRelative, std::chrono::microseconds(-1500))));
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 9.999);
    tavrin::test::ExpectedDebugAssertions expected;
    // The brace-initialized integer makes this a seek without a duration type. It is refused with
    // a debug assertion and must not move the player.
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kSeekRelative, uint64_t{5})));
    EXPECT_EQ(expected.CountContaining("] Relative seek control payload requires a duration type, received [Uint64] "
                                       "instead"),
              1u);
    // The two seeks are the test's own jump to 10 and the relative one. Neither the refused seek
    // nor the one sent before the first play counts.
    EXPECT_EQ(player->GetSeekCount(), 2u);

    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPause)));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kStop)));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kStop)));
    // Six commands since the first Ready give three new entries: the second play and the second
    // stop repeat the current status and add nothing.
    EXPECT_EQ(state_->statuses, (std::vector<S>{S::Ready, S::PlayingWithTimestamps, S::Paused, S::Ready}));
    // The test still holds the stopped player and its item, so a handler left on them could still
    // call into the device.
    EXPECT_FALSE(player->HasTimeObserver());
    EXPECT_FALSE(player->GetItem()->HasHandlers());

    // Play again: a new item, player and layer.
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    EXPECT_NE(device->GetPlayer(), player);
    EXPECT_EQ(layers_.size(), 2u);

    // Other payloads change nothing.
    device->Render(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kVideo).BuildPayload());
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kRequestKeyFrame)));
    // The new player has seen one play, so neither the video payload nor the key frame request was
    // taken for another.
    EXPECT_EQ(device->GetPlayer()->GetPlayCount(), 1u);
}

// Raises events on the player and item by hand and checks how the device translates them.
TEST_F(AvPlayerRenderDeviceTest, TheStreamsEventsBecomeStatusesFailuresAndTimes) {
    const auto device = Device();
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    const auto player = device->GetPlayer();
    const auto item = player->GetItem();

    struct Time {
        double seconds;
        int64_t microseconds;
    };
    // Times are rounded to whole milliseconds, halves away from zero: 12.5 ms becomes 13, -12.5
    // becomes -13 and 2000.4 becomes 2000. This differs from the seek offsets, which are cut.
    for (const auto& t : {Time{0.0125, 13000}, Time{-0.0125, -13000}, Time{2.0004, 2000000}}) {
        player->AdvanceTo(t.seconds);
        EXPECT_EQ(state_->times.back(), t.microseconds) << t.seconds;
    }

    // Becoming ready and stalling are logged but add no status, as the list checked below shows.
    item->BecomeReady("access entries");
    item->Stall();
    EXPECT_TRUE(log_.Contains("[AvPlayerRenderDevice[File=stream.m3u8]]: ready to play. Access log: access entries"));
    EXPECT_TRUE(log_.Contains("[AvPlayerRenderDevice[File=stream.m3u8]]: stream has stalled."));
    item->Fail("The server is not reachable", "error entries");
    // A second error after the first leaves one Failed status and one failure, which keeps the
    // first message.
    item->FailToPlayToEnd("Another error");
    EXPECT_EQ(state_->statuses, (std::vector<S>{S::Ready, S::PlayingWithTimestamps, S::Failed}));
    ASSERT_EQ(state_->failures.size(), 1u);
    EXPECT_EQ(state_->failures[0].first, RenderDeviceFailureType::Permanent);
    EXPECT_EQ(state_->failures[0].second, "The server is not reachable");
    EXPECT_TRUE(
        log_.Contains("]: playback has failed: Error: [The server is not reachable], error log: error entries"));
    EXPECT_TRUE(log_.Contains("]: stream encountered new error. Current error log: error entries"));

    // The end of the stream is still reported after a failure, because Ended differs from the last
    // status.
    item->PlayToEnd();
    EXPECT_EQ(state_->statuses.back(), S::Ended);
}

// Checks that a setup which throws is turned into a status and a failure instead of escaping from
// Render.
TEST_F(AvPlayerRenderDeviceTest, AFailedFirstPlayReportsFailedAndALaterPlayTriesAgain) {
    // A layer reference without a layer: the host cannot be made.
    const auto device = AvPlayerRenderDevice::CreateAvPlayerRenderDevice(
        nullptr, std::make_shared<video::NativeRenderLayerReference>(nullptr), "https://example.com/a.m3u8",
        video::AspectRatioMode::Letterbox, state_, Dispatcher(), observables_, logger_);
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    EXPECT_EQ(state_->statuses, (std::vector<S>{S::Ready, S::Failed}));
    // The match stops at the colon, so the test does not depend on the wording of the cause.
    EXPECT_TRUE(log_.Contains("unable to start playback: "));
    device->Render(Control(ControlPayloadInfo(ControlPayloadType::kPlay)));
    EXPECT_EQ(state_->failures.size(), 1u);  // the repeated Failed is not reported again
    // A failed setup leaves no half-made player behind, even after the second try.
    EXPECT_EQ(device->GetPlayer(), nullptr);
}

// Uses one builder throughout, adding what is missing after each refusal. The layer or callback is
// checked before the playlist, so the first refusal names the former.
TEST_F(AvPlayerRenderDeviceTest, TheBuilderNeedsALayerOrCallbackAndAPlaylist) {
    AvPlayerRenderDeviceBuilder builder(threading_.eventHandlerFactory, threading_.dispatcherFactory, observables_,
                                        logger_);
    EXPECT_THROW(builder.BuildVideoRenderDevice(), system::TavrinException);
    EXPECT_TRUE(
        log_.Contains("No render layer or ready callback has been set. Call WithNativeRenderLayerReadyCallback "
                      "or WithNativeRenderLayer first"));
    builder.WithNativeRenderLayerReadyCallback([](void*) {});
    EXPECT_THROW(builder.BuildVideoRenderDevice(), system::TavrinException);
    EXPECT_TRUE(log_.Contains("No playlist has been set. Call WithPlaylist first"));

    // Starts here to count the assertions of the optional settings.
    tavrin::test::ExpectedDebugAssertions expected;
    builder.WithPlaylist(system::Uri("https://example.com/my list.m3u8"))
        .WithWidevineServiceCertificate(system::Uri("https://example.com/cert"));
    builder.WithPreferredRenderDeviceType(video::VideoRenderDeviceType::Automatic);
    builder.WithPreferredRenderDeviceType(video::VideoRenderDeviceType::OpenGles);
    EXPECT_EQ(expected.CountContaining("Widevine certificate [https://example.com/cert] is not supported on this "
                                       "platform"),
              1u);
    EXPECT_EQ(expected.CountContaining("Will ignore preferred video render device type [OpenGLES]"), 1u);
    // Two in total: one for the certificate and one for OpenGles. The Automatic preference
    // therefore raises none.
    EXPECT_EQ(expected.Count(), 2u);
    const auto first = std::dynamic_pointer_cast<AvPlayerRenderDevice>(builder.BuildVideoRenderDevice());
    const auto second = std::dynamic_pointer_cast<AvPlayerRenderDevice>(builder.BuildVideoRenderDevice());
    ASSERT_NE(first, nullptr);
    // A builder can be used twice, and each device gets a state of its own, so their reports do
    // not mix.
    EXPECT_NE(first->GetState(), second->GetState());
    std::ostringstream printed;
    first->Print(&printed);
    // The space in the playlist name comes back percent-encoded.
    EXPECT_EQ(printed.str(), "AvPlayerRenderDevice[File=my%20list.m3u8]");
}

}  // namespace
}  // namespace apple
}  // namespace media
}  // namespace tavrin
