/*
 * Checks a monitor that turns a render device's playback status and stream time events into the
 * data state of a stream subscription. Tests raise events on state_, which the device shares, and
 * move time by hand through the timer factory; the states that reach the subscription's observer
 * collect in published_ as text. Playing brings data at once, whereas PlayingWithTimestamps starts
 * a three-second countdown and leaves it to stream time updates to bring data and keep it.
 * Pausing, stopping, failing, ending or running out of time takes the data away.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Media/NullRenderDevice.h"
#include "Media/PlayerRenderDeviceMonitor.h"
#include "Media/RenderDeviceState.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamDataState.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using Status = RenderDevicePlaybackStatus;
using std::chrono::milliseconds;

// The same time is sent with each update, so it is the arrival of an update that restarts the
// countdown, not a change in its value.
constexpr std::chrono::microseconds kTime(1);

class PlayerRenderDeviceMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        // Observes before the monitor exists, so a state published while it is being created would
        // be recorded too.
        registration_ = subscription_->RegisterStreamDataStateChangeObserver([this](const webrtc::StreamDataState& s) {
            std::ostringstream text;
            text << s;
            published_.push_back(text.str());
            return true;
        });
        monitor_ = PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
            device_, subscription_, services_.disposableFactory, timers_, services_.logger);
    }

    webrtc::test::StreamTestServices services_;
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    // Shared with the device below, so an event raised here looks to the monitor like one from the
    // device.
    const std::shared_ptr<RenderDeviceState> state_ =
        std::make_shared<RenderDeviceState>(services_.eventHandlerFactory);
    const std::shared_ptr<NullRenderDevice> device_ = std::make_shared<NullRenderDevice>(state_);
    const std::shared_ptr<webrtc::IStreamOrigin> origin_ =
        services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_ =
        services_.streamFactory->CreateStreamSubscription(origin_);
    std::unique_ptr<disposable::IDisposable> registration_;
    std::vector<std::string> published_;
    std::shared_ptr<PlayerRenderDeviceMonitor> monitor_;
};

TEST_F(PlayerRenderDeviceMonitorTest, StreamTimePublishesDataOnceAndEachUpdateRestartsTheCountdown) {
    // The timer is created together with the monitor, before playback begins.
    EXPECT_EQ(timers_->GetCreatedTimers(),
              (std::vector<std::pair<std::chrono::microseconds, std::string>>{{std::chrono::seconds(3), ""}}));
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    for (int i = 0; i < 4; ++i) {
        // Each step stays below three seconds, yet together they make ten. Without a restart at
        // each update the countdown would run out in the second round.
        timers_->AdvanceBy(milliseconds(2500));
        state_->OnStreamTimeChangedEvent(kTime);
    }
    EXPECT_EQ(published_, (std::vector<std::string>{"data"}));

    const tavrin::test::CapturingLogSink sink;
    // Counted from the last update, 2999 ms is just short of the limit; the next millisecond
    // completes it.
    timers_->AdvanceBy(milliseconds(2999));
    EXPECT_EQ(published_.size(), 1u);
    timers_->AdvanceBy(milliseconds(1));
    EXPECT_EQ(published_, (std::vector<std::string>{"data", "none"}));
    EXPECT_TRUE(sink.Contains("Player render device has timed out. Did not receive stream time updates in [3s]"));
}

TEST_F(PlayerRenderDeviceMonitorTest, PlaybackStatusesMoveTheDataStateAndOnlyChangesArePublished) {
    struct Step {
        Status status;
        std::vector<std::string> published;
    };
    // Each row holds the whole history, so a step that changes nothing repeats the row above:
    // Ready publishes nothing, and a second Playing adds no second data.
    const std::vector<Step> steps = {
        {Status::Ready, {}},
        {Status::Playing, {"data"}},
        {Status::Playing, {"data"}},
        {Status::Paused, {"data", "none"}},
        {Status::Playing, {"data", "none", "data"}},
        {Status::Stopped, {"data", "none", "data", "none"}},
        {Status::Playing, {"data", "none", "data", "none", "data"}},
        {Status::Failed, {"data", "none", "data", "none", "data", "none"}},
        {Status::Playing, {"data", "none", "data", "none", "data", "none", "data"}},
        {Status::Ended, {"data", "none", "data", "none", "data", "none", "data", "none"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.status));
        state_->OnPlaybackStatusChangedEvent(step.status);
        EXPECT_EQ(published_, step.published);
    }
}

TEST_F(PlayerRenderDeviceMonitorTest, PlayingThenTimestampsWithoutStreamTimeTimesOutToNone) {
    state_->OnPlaybackStatusChangedEvent(Status::Playing);
    // Does not withdraw the data that Playing brought, but from here on stream time is expected,
    // and none arrives.
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    timers_->AdvanceBy(std::chrono::seconds(3));
    EXPECT_EQ(published_, (std::vector<std::string>{"data", "none"}));
}

TEST_F(PlayerRenderDeviceMonitorTest, ATimeOutBeforeAnyDataPublishesNothingAndAStopDisarmsTheTimer) {
    const tavrin::test::CapturingLogSink sink;
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    // The returned count shows the countdown firing once. The state was not data before, so
    // running out changes nothing for the observer.
    EXPECT_EQ(timers_->AdvanceBy(std::chrono::seconds(3)), 1u);
    EXPECT_TRUE(sink.Contains("Player render device has timed out"));
    EXPECT_TRUE(published_.empty());

    // A time-out is not final: the next stream time update brings data back and would start a new
    // countdown.
    state_->OnStreamTimeChangedEvent(kTime);
    state_->OnPlaybackStatusChangedEvent(Status::Paused);
    // Zero, even after ten seconds, shows that Paused disarmed the timer; the none below comes
    // from the status itself.
    EXPECT_EQ(timers_->AdvanceBy(std::chrono::seconds(10)), 0u);
    EXPECT_EQ(published_, (std::vector<std::string>{"data", "none"}));
}

TEST_F(PlayerRenderDeviceMonitorTest, AMonitorWithoutSubscriptionPublishesNothingAndAGoneMonitorHearsNothing) {
    // The fixture's monitor has a subscription and a timer of its own. It must be gone first, or
    // its data and its countdown would show up in the checks below.
    monitor_.reset();
    const auto orphan = PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
        device_, std::weak_ptr<webrtc::IStreamSubscription>(), services_.disposableFactory, timers_, services_.logger);
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    state_->OnStreamTimeChangedEvent(kTime);
    // One, not two: the destroyed monitor's timer no longer fires, while the orphan goes on
    // counting without a subscription.
    EXPECT_EQ(timers_->AdvanceBy(std::chrono::seconds(3)), 1u);  // the orphan's own countdown
    state_->OnStreamTimeChangedEvent(kTime);
    state_->OnPlaybackStatusChangedEvent(Status::Stopped);
    // The update may have started the countdown again, but Stopped ended it.
    EXPECT_EQ(timers_->AdvanceBy(std::chrono::seconds(10)), 0u);
    EXPECT_TRUE(published_.empty());
}

TEST_F(PlayerRenderDeviceMonitorTest, AMissingDeviceIsRefused) {
    // An empty device pointer is refused at creation, unlike an empty subscription, which the test
    // above accepts. If nothing failed, the text would not be found and the check would fail.
    const std::string failure = tavrin::test::FailureOf([&] {
        PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
            std::weak_ptr<IRenderDevice>(), subscription_, services_.disposableFactory, timers_, services_.logger);
    });
    EXPECT_NE(failure.find(": PlayerRenderDeviceMonitor requires a valid render device"), std::string::npos) << failure;
}

}  // namespace
}  // namespace media
}  // namespace tavrin
