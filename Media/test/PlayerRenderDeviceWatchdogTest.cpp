/*
 * Scripts render device events, stream data states and clock steps against a watchdog, then checks
 * what reaches a recording strategy. Playback events enter through state_, data states through
 * subscription_, and reported failures come out in strategy_ stamped with the same manual clock
 * that drives the timers. Because time moves solely by AdvanceBy, the expected failure times are
 * exact milliseconds. A test has to hold its watchdog in a local, since dropping that last
 * reference ends the watching.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ManualTimerFactory.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Media/IRenderDeviceFailureHandlingStrategy.h"
#include "Media/NullRenderDevice.h"
#include "Media/PlayerRenderDeviceMonitor.h"
#include "Media/PlayerRenderDeviceWatchdog.h"
#include "Media/RenderDeviceState.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamDataState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using Status = RenderDevicePlaybackStatus;
using std::chrono::milliseconds;
using std::chrono::seconds;
using webrtc::StreamDataState;

// Records at which time (in milliseconds on the test's clock) failures were reported, and for which device.
class RecordingStrategy final : public IRenderDeviceFailureHandlingStrategy {
public:
    // The clock is kept by reference and not shared, so the factory has to outlive the strategy's
    // last use of it.
    explicit RecordingStrategy(const tavrin::test::ManualTimerFactory& clock) : clock_(clock) {}

    void FailureOccurred(const std::weak_ptr<IRenderDevice>& renderDevice) override {
        // lock() gives null for a device that is already gone, so such a failure would show up as
        // a null entry and would not be lost.
        devices.push_back(renderDevice.lock());
        // The tests read this as time since the fixture's start: steps of 1500 ms and 500 ms are
        // recorded as 2000. The cast drops fractions of a millisecond.
        failures.push_back(std::chrono::duration_cast<milliseconds>(clock_.Now()).count());
    }

    std::vector<std::shared_ptr<IRenderDevice>> devices;
    std::vector<int64_t> failures;

private:
    const tavrin::test::ManualTimerFactory& clock_;
};

class PlayerRenderDeviceWatchdogTest : public testing::Test {
protected:
    // Each call makes a new watchdog over the same device, subscription, strategy and timers. The
    // caller has to keep the returned pointer for as long as events should be heard.
    std::shared_ptr<PlayerRenderDeviceWatchdog> Watchdog() {
        return PlayerRenderDeviceWatchdog::CreatePlayerRenderDeviceWatchdog(
            device_, subscription_, strategy_, services_.disposableFactory, timers_, services_.logger);
    }

    webrtc::test::StreamTestServices services_;
    // Members are initialised in the order of their declaration. strategy_ dereferences timers_,
    // device_ takes state_ and subscription_ takes origin_, so moving one of them above what it
    // uses would read a member that is not yet constructed.
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<RecordingStrategy> strategy_ = std::make_shared<RecordingStrategy>(*timers_);
    const std::shared_ptr<RenderDeviceState> state_ =
        std::make_shared<RenderDeviceState>(services_.eventHandlerFactory);
    // The device is given state_, so an event raised on state_ counts as one of this device.
    const std::shared_ptr<NullRenderDevice> device_ = std::make_shared<NullRenderDevice>(state_);
    const std::shared_ptr<webrtc::IStreamOrigin> origin_ =
        services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_ =
        services_.streamFactory->CreateStreamSubscription(origin_);
};

TEST_F(PlayerRenderDeviceWatchdogTest, EveryFailureReachesTheStrategyWhateverTheStatus) {
    const auto watchdog = Watchdog();
    const tavrin::test::CapturingLogSink sink;
    state_->OnPlaybackStatusChangedEvent(Status::Paused);
    // Paused and Stopped are statuses under which missing data would not count, but a failure the
    // device reports itself is passed on under both.
    state_->OnFailureEvent(RenderDeviceFailureType::Transient, "network");
    state_->OnPlaybackStatusChangedEvent(Status::Stopped);
    state_->OnFailureEvent(RenderDeviceFailureType::Permanent, "decoder");
    EXPECT_EQ(strategy_->failures.size(), 2u);
    EXPECT_EQ(strategy_->devices, (std::vector<std::shared_ptr<IRenderDevice>>{device_, device_}));
    EXPECT_TRUE(sink.Contains("Failure [Transient] reported by player render device with message [network]"));
    EXPECT_TRUE(sink.Contains("Failure [Permanent] reported by player render device with message [decoder]"));
}

TEST_F(PlayerRenderDeviceWatchdogTest, NoDataWhilePlayingWithTimestampsIsAFailureAfterTwoSeconds) {
    const auto watchdog = Watchdog();
    const tavrin::test::CapturingLogSink sink;
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);
    // The first kNone, at 0 ms, sets the deadline to 2000 ms. Had the second one, at 1500 ms,
    // started the wait again, the failure would come at 3500 ms and the list would still be empty
    // below.
    timers_->AdvanceBy(milliseconds(1500));
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);  // does not postpone
    timers_->AdvanceBy(milliseconds(500));
    EXPECT_EQ(strategy_->failures, (std::vector<int64_t>{2000}));
    EXPECT_TRUE(sink.Contains("Player render device is not receiving any data, stream appears to have died"));

    // Data within two seconds disarms it; none under another status does not arm it.
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);
    // Armed again at 2000 ms, the timer would run out at 4000 ms. This step stops at 3900 ms, so
    // the data arrives 100 ms before the deadline.
    timers_->AdvanceBy(milliseconds(1900));
    subscription_->PublishStreamDataStateChange(StreamDataState::kData);
    state_->OnPlaybackStatusChangedEvent(Status::Playing);
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);
    // Ten seconds are far beyond the two second limit. The zero also checks that no timer was left
    // running, which the unchanged failure list alone would not show.
    EXPECT_EQ(timers_->AdvanceBy(seconds(10)), 0u);
    EXPECT_EQ(strategy_->failures.size(), 1u);
}

TEST_F(PlayerRenderDeviceWatchdogTest, AStatusChangeBeforeTheTimeOutCancelsTheFailure) {
    const auto watchdog = Watchdog();
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);
    // The status changes while the timer is armed. The clock then goes to the full two seconds,
    // the moment at which the failure would have been due.
    state_->OnPlaybackStatusChangedEvent(Status::Paused);
    timers_->AdvanceBy(seconds(2));
    EXPECT_TRUE(strategy_->failures.empty());
}

TEST_F(PlayerRenderDeviceWatchdogTest, WithTheMonitorAMissingStreamTimeRestartsThePlayerAfterFiveSeconds) {
    const auto watchdog = Watchdog();
    // The monitor and the watchdog are not given to each other; they meet through the device and
    // the subscription they share.
    const auto monitor = PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
        device_, subscription_, services_.disposableFactory, timers_, services_.logger);
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    // One stream time arrives at 0 ms and none after it. The monitor takes 3000 ms to report
    // missing data, the watchdog waits another 2000 ms, and so the failure falls at 5000 ms.
    state_->OnStreamTimeChangedEvent(std::chrono::microseconds(1));
    timers_->AdvanceBy(seconds(3));  // the monitor reports none
    // This brings the clock to 4999 ms, so the two checks around the last millisecond pin the
    // exact deadline.
    timers_->AdvanceBy(milliseconds(1999));
    EXPECT_TRUE(strategy_->failures.empty());
    timers_->AdvanceBy(milliseconds(1));
    EXPECT_EQ(strategy_->failures, (std::vector<int64_t>{5000}));
}

TEST_F(PlayerRenderDeviceWatchdogTest, AGoneWatchdogHearsNothing) {
    auto watchdog = Watchdog();
    state_->OnPlaybackStatusChangedEvent(Status::PlayingWithTimestamps);
    subscription_->PublishStreamDataStateChange(StreamDataState::kNone);
    // The watchdog goes while its timer is armed, so both ways to the strategy are tried
    // afterwards: a failure event and the running out of the two seconds.
    watchdog.reset();
    state_->OnFailureEvent(RenderDeviceFailureType::Transient, "late");
    EXPECT_EQ(timers_->AdvanceBy(seconds(5)), 0u);
    EXPECT_TRUE(strategy_->failures.empty());
}

TEST_F(PlayerRenderDeviceWatchdogTest, AMissingDeviceOrSubscriptionIsRefused) {
    // Each of the two calls leaves out a single argument, so the message shows which check refused
    // it. The search begins at the colon, which leaves the text before it open.
    const auto noDevice = tavrin::test::FailureOf([&] {
        PlayerRenderDeviceWatchdog::CreatePlayerRenderDeviceWatchdog(std::weak_ptr<IRenderDevice>(), subscription_,
                                                                     strategy_, services_.disposableFactory, timers_,
                                                                     services_.logger);
    });
    EXPECT_NE(noDevice.find(": PlayerRenderDeviceWatchdog requires a valid render device"), std::string::npos)
        << noDevice;
    const auto noSubscription = tavrin::test::FailureOf([&] {
        PlayerRenderDeviceWatchdog::CreatePlayerRenderDeviceWatchdog(
            device_, std::weak_ptr<webrtc::IStreamSubscription>(), strategy_, services_.disposableFactory, timers_,
            services_.logger);
    });
    EXPECT_NE(noSubscription.find(": PlayerRenderDeviceWatchdog requires a valid stream subscription"),
              std::string::npos)
        << noSubscription;
}

}  // namespace
}  // namespace media
}  // namespace tavrin
