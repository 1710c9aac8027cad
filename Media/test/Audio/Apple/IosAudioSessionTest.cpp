/*
 * Drives the audio session through set-up, activation and tear-down, and checks the returned
 * status, the calls made on the platform session and the states published to a subscriber. The
 * platform session records its calls, and the fixture records the states; SessionCalls and
 * TakeStates read and empty those records, so an expectation covers only what happened since the
 * previous read. A configuration must be set up before AllowActive has any effect, and the
 * tear-down of the last one deactivates the session and then puts the application's own settings
 * back.
 */
#include "AudioGraphFixture.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using platform::audiotoolbox::AudioSession;

// The session under test, its observables and the logger come from AudioGraphFixture; this class
// adds the state recorder and known application settings.
class IosAudioSessionTest : public AudioGraphFixture {
protected:
    IosAudioSessionTest() {
        // States are appended under the mutex because the subscriber need not run on the thread
        // that reads them.
        subscription_ = session->Subscribe(
            observable::Subscriber<AudioSessionState, MediaStatus>([this](const AudioSessionState& state) {
                std::lock_guard<std::mutex> lock(mutex_);
                states_.push_back(state);
            }));
        // These values differ from what the set-ups ask for, so a test can tell a restored setting
        // from one left by a configuration. Both records are emptied afterwards, so a test starts
        // with nothing from the fixture's own steps.
        AudioSession::SharedInstance().SetApplicationSettings(AudioSession::kCategoryAmbient, 0x49, "AppMode", 16000,
                                                              0.01, 0.5f);
        AudioSession::SharedInstance().ClearCalls();
        TakeStates();
    }

    std::vector<AudioSessionState> TakeStates() {
        std::lock_guard<std::mutex> lock(mutex_);
        auto states = std::move(states_);
        // A moved-from vector is valid but its content is unspecified, so it is cleared
        // explicitly.
        states_.clear();
        return states;
    }

    // Reading also clears, so a bare call to this is how a test discards calls it does not want to
    // compare.
    static std::vector<std::string> SessionCalls() {
        auto calls = AudioSession::SharedInstance().GetCalls();
        AudioSession::SharedInstance().ClearCalls();
        return calls;
    }

    std::unique_ptr<disposable::IDisposable> subscription_;
    std::mutex mutex_;
    std::vector<AudioSessionState> states_;
};

using State = AudioSessionState;

TEST_F(IosAudioSessionTest, TheTwoConfigurationsShareTheSessionAndTheLastGoneRestoresTheApplication) {
    auto& platform = AudioSession::SharedInstance();
    // Tear-downs before any set-up do nothing.
    EXPECT_EQ(session->TeardownPlaybackRecord(), MediaStatus::OK);
    EXPECT_EQ(session->TeardownPlaybackOnly(), MediaStatus::OK);
    EXPECT_TRUE(SessionCalls().empty());
    EXPECT_TRUE(TakeStates().empty());

    // Playback only adds option 0x20 to the application's 0x49, giving 0x69, which the call prints
    // in decimal as 105.
    EXPECT_EQ(session->SetupPlaybackOnly(25), MediaStatus::OK);
    EXPECT_EQ(SessionCalls(), (std::vector<std::string>{
                                  "setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:105",  // 0x49 -> 0x69
                                  "overrideOutputAudioPort:0"}));
    // Recording adds 0x4 as well: 0x6D, or 109. The list is compared in order, with the category
    // set once before the mode and once more after it.
    EXPECT_EQ(session->SetupPlaybackRecord(44100, 25), MediaStatus::OK);
    EXPECT_EQ(SessionCalls(),
              (std::vector<std::string>{"setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:109",  // 0x6D
                                        "setPreferredSampleRate:44100", "setMode:AVAudioSessionModeVideoRecording",
                                        "setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:109",
                                        "overrideOutputAudioPort:0"}));
    EXPECT_EQ(session->SetupPlaybackRecord(44100, 25), MediaStatus::OK);  // applied already
    EXPECT_EQ(session->AllowActive(), MediaStatus::OK);
    // Nothing was published by the three set-ups, or it would stand in front of this pair.
    EXPECT_EQ(TakeStates(), (std::vector<State>{State::Activating, State::Active}));
    EXPECT_TRUE(platform.IsActive());

    // Drops the calls of the activation, so that the empty list below speaks for the tear-down
    // alone.
    SessionCalls();
    EXPECT_EQ(session->TeardownPlaybackRecord(), MediaStatus::OK);  // playback-only remains
    EXPECT_TRUE(SessionCalls().empty());
    EXPECT_TRUE(platform.IsActive());
    EXPECT_EQ(session->TeardownPlaybackOnly(), MediaStatus::OK);
    // Both tear-downs lie within this list, so a single pair shows that the first one did not
    // start a deactivation.
    EXPECT_EQ(TakeStates(), (std::vector<State>{State::Deactivating, State::Inactive}));
    EXPECT_FALSE(platform.IsActive());
    // The capture made by the first set-up comes back.
    EXPECT_EQ(platform.GetCategory(), AudioSession::kCategoryAmbient);
    // 0x49 and not 0x69: a capture repeated by the second set-up would have stored the options of
    // the playback-only configuration.
    EXPECT_EQ(platform.GetCategoryOptions(), 0x49u);
    EXPECT_EQ(platform.GetMode(), "AppMode");
    EXPECT_EQ(platform.GetPreferredSampleRate(), 16000.0);
    EXPECT_EQ(platform.GetPreferredIoBufferDuration(), 0.01);
    EXPECT_EQ(platform.GetInputGain(), 0.5f);
}

TEST_F(IosAudioSessionTest, OptionsOfAnOlderSystemAndAGainThatCannotBeSetAreHonoured) {
    AudioSession::SharedInstance().SetSystemVersion("9.3");
    AudioSession::SharedInstance().SetInputGainSettable(false);
    EXPECT_EQ(session->SetupPlaybackRecord(44100, 25), MediaStatus::OK);
    // Compared with 0x6D on a newer system, 0x20 and 0x40 are missing; these are the A2DP and
    // AirPlay options, which exist from iOS 10 on.
    EXPECT_EQ(SessionCalls().front(), "setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:13");  // 0xD
    EXPECT_EQ(session->TeardownPlaybackRecord(), MediaStatus::OK);
    const auto calls = SessionCalls();
    // rfind with position 0 can match only at the start, which makes it a prefix test whatever
    // value follows the name.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("setInputGain", 0) == 0; }),
              0);
    EXPECT_EQ(AudioSession::SharedInstance().GetMode(), "AppMode");
}

TEST_F(IosAudioSessionTest, AFailedCategoryStopsTheSetUpButCountsItAsApplied) {
    AudioSession::SharedInstance().InjectFailure("setCategory:withOptions:error:");
    EXPECT_EQ(session->SetupPlaybackRecord(44100, 25), MediaStatus::DeviceBusy);
    // The refused setCategory is itself recorded, so one call means that sample rate, mode and
    // port override were never reached.
    EXPECT_EQ(SessionCalls().size(), 1u);
    // After the refused set-up the caller carries on as usual; activation and tear-down both
    // succeed, and the session ends inactive with the application's category.
    EXPECT_EQ(session->AllowActive(), MediaStatus::OK);
    EXPECT_EQ(session->TeardownPlaybackRecord(), MediaStatus::OK);
    EXPECT_FALSE(AudioSession::SharedInstance().IsActive());
    EXPECT_EQ(AudioSession::SharedInstance().GetCategory(), AudioSession::kCategoryAmbient);
}

// A failed activation is not retried, but a failed deactivation is, up to ten attempts. Two
// failures therefore need three attempts and end in OK, and ten failures use up all attempts and
// end in Failed.
TEST_F(IosAudioSessionTest, ActivationAndDeactivationPublishEachAttempt) {
    struct Case {
        uint32_t failures;
        MediaStatus result;
        size_t attempts;
    };
    for (const auto& c :
         {Case{0, MediaStatus::OK, 1}, Case{2, MediaStatus::OK, 3}, Case{10, MediaStatus::Failed, 10}}) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(session->AllowActive(), MediaStatus::OK);  // no configuration: nothing
        EXPECT_TRUE(TakeStates().empty());
        ASSERT_EQ(session->SetupPlaybackOnly(25), MediaStatus::OK);
        // Activation and deactivation go through different platform calls, so this single failure
        // hits only the next AllowActive and not the tear-down.
        AudioSession::SharedInstance().InjectFailure("setActive:error:");
        EXPECT_EQ(session->AllowActive(), MediaStatus::Failed);
        EXPECT_EQ(TakeStates(), (std::vector<State>{State::Activating, State::Inactive}));
        EXPECT_EQ(session->AllowActive(), MediaStatus::OK);
        TakeStates();
        if (c.failures > 0) {
            AudioSession::SharedInstance().InjectFailure("setActive:withOptions:error:", c.failures);
        }
        SessionCalls();
        EXPECT_EQ(session->TeardownPlaybackOnly(), c.result);
        std::vector<State> expected;
        // An attempt publishes Deactivating and then its outcome: Active if it failed, Inactive if
        // it succeeded. For two failures that is Deactivating, Active, Deactivating, Active,
        // Deactivating, Inactive.
        for (size_t attempt = 0; attempt < c.attempts; ++attempt) {
            expected.push_back(State::Deactivating);
            expected.push_back(attempt + 1 < c.attempts || c.result != MediaStatus::OK ? State::Active
                                                                                       : State::Inactive);
        }
        EXPECT_EQ(TakeStates(), expected);
        const auto calls = SessionCalls();
        // No restore after ten failures.
        EXPECT_EQ(calls.size(), c.attempts + (c.result == MediaStatus::OK ? 5 : 0));
        // After ten failures the platform session is still active, so it is switched off directly.
        AudioSession::SharedInstance().SetActive(false, 0, nullptr);
    }
}

TEST_F(IosAudioSessionTest, TheHardwareRateBecomesThePreferredOne) {
    AudioSession::SharedInstance().SetSampleRate(47999.9);
    uint64_t rate = 0;
    EXPECT_TRUE(session->TryGetHardwareSampleRate(&rate));
    // The fraction is cut off, not rounded: 47999.9 becomes 47999.
    EXPECT_EQ(rate, 47999u);
    ASSERT_EQ(session->SetupPlaybackRecord(48000, 25), MediaStatus::OK);
    SessionCalls();
    EXPECT_EQ(session->MatchPerferredWithHardwareSampleRate(), MediaStatus::OK);
    EXPECT_EQ(SessionCalls(), (std::vector<std::string>{"setPreferredSampleRate:47999"}));
    // The hardware now reports the 48000 given to the set-up, and no call follows, although the
    // rate set last was 47999.
    AudioSession::SharedInstance().SetSampleRate(48000);
    EXPECT_EQ(session->MatchPerferredWithHardwareSampleRate(), MediaStatus::OK);
    EXPECT_TRUE(SessionCalls().empty());
}

TEST_F(IosAudioSessionTest, RouteChangesAndResetsBecomeEventsOnTheNotificationQueue) {
    // The handlers run on the notification queue, hence atomics. Being declared before the
    // registrations, the counters are also destroyed after them.
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::atomic<int> resets{0};
    std::atomic<bool> onQueue{true};
    auto count = [](std::atomic<int>* counter) {
        return [counter] {
            ++*counter;
            return true;
        };
    };
    auto a = session->RegisterSourceDeviceConnectedEventHandler(count(&connected));
    auto b = session->RegisterSourceDeviceDisconnectedEventHandler(count(&disconnected));
    auto c = session->RegisterMediaServicesResetEventHandler(count(&resets));
    auto& platform = AudioSession::SharedInstance();
    // Nothing is observed before an activation.
    platform.PostNotification(AudioSession::kMediaServicesWereResetNotification, {});
    ASSERT_EQ(session->SetupPlaybackOnly(25), MediaStatus::OK);
    ASSERT_EQ(session->AllowActive(), MediaStatus::OK);
    ASSERT_EQ(session->AllowActive(), MediaStatus::OK);
    // One observer for route changes and one for resets; the second AllowActive added none.
    EXPECT_EQ(platform.GetObserverCount(), 2u);  // registered once
    // Reason 1 is a new device and 2 a device gone, which raise one event each. Reason 3, a
    // category change, raises neither, and nor does the notification below that carries no reason.
    for (const int64_t reason : {1, 2, 3}) {
        platform.PostNotification(AudioSession::kRouteChangeNotification,
                                  {{AudioSession::kRouteChangeReasonKey, reason}});
    }
    platform.PostNotification(AudioSession::kRouteChangeNotification, {});
    platform.PostNotification(AudioSession::kMediaServicesWereResetNotification, {});
    // Events are delivered on the queue, so the counters can be compared only once it has drained.
    session->GetNotificationQueue()->WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(disconnected, 1);
    // Two resets were posted, but the one before the activation had no observer.
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(session->TeardownPlaybackOnly(), MediaStatus::OK);
    EXPECT_EQ(platform.GetObserverCount(), 0u);
}

// The fixture's own session is alive here, which is what makes the constructor throw.
TEST_F(IosAudioSessionTest, ASecondLiveSessionIsRefused) {
    EXPECT_THROW(IosAudioSession(services.eventHandlerFactory, observables, logger), system::TavrinException);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
