/*
 * Configures, activates and later restores the process-wide iOS audio session on behalf of two
 * users, playback-record and playback-only. Each user has its own start/stop guard; the first
 * setup saves the state found, and the teardown that leaves neither user started deactivates the
 * session and puts that state back. Setup only configures: AllowActive must follow to activate the
 * session, publish its state and register for system notifications. These arrive on a separate
 * operation queue and are turned into the connected, disconnected and reset events.
 */
#include "Media/Audio/Apple/IosAudioSession.h"

#include "Platform/AudioToolbox/AudioSession.h"
#include "Platform/AudioToolbox/OperationQueue.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"

#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

namespace {

using platform::audiotoolbox::AudioSession;

constexpr uint64_t kAllowBluetooth = 0x4;
// The bits of the original category options that survive into this session's own configuration;
// all other original bits are cleared while it is in use and come back on restore.
constexpr uint64_t kPreservedOptionsMask = 0x17;
constexpr uint64_t kPlaybackOnlyOptionsBefore10 = 0xC;
constexpr uint64_t kPlaybackOnlyOptions = 0x68;
constexpr uint32_t kPortOverrideNone = 0;
constexpr uint32_t kNotifyOthersOnDeactivation = 1;
// The two route change reasons acted on; any other reason is logged and otherwise ignored.
constexpr int64_t kReasonNewDeviceAvailable = 1;
constexpr int64_t kReasonOldDeviceUnavailable = 2;

void WarnFailedCall(const std::shared_ptr<logging::Logger>& logger, const char* call, const std::string& error) {
    TAVRIN_LOG(logger, Warn) << "Unable to execute [" << call << "]. Error: " << (error.empty() ? "none" : error);
}

// Numeric comparison of dotted version texts, as "9.3" < "10.0" <= "10.3.1".
int CompareVersions(const std::string& a, const std::string& b) {
    // Parts are compared as numbers because as text "9.3" would sort after "10.0": here 9 < 10
    // gives -1 in the first round. A version that runs out of parts continues with 0, so "10"
    // equals "10.0", and "10.3.1" against "10.0" gives 1 at the second part. A non-empty part must
    // start with a number, or std::stoull throws.
    std::istringstream left(a);
    std::istringstream right(b);
    while (left.good() || right.good()) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::string part;
        if (std::getline(left, part, '.')) {
            x = part.empty() ? 0 : std::stoull(part);
        }
        if (std::getline(right, part, '.')) {
            y = part.empty() ? 0 : std::stoull(part);
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const IosAudioSession::AvAudioSessionState& state) {
    return stream << "IosAudioSession::AvAudioSessionState[Category="
                  << (state.category.empty() ? "null" : state.category) << ", CategoryOptions=" << state.categoryOptions
                  << ", Mode=" << (state.mode.empty() ? "null" : state.mode)
                  << ", PreferredSampleRate=" << state.preferredSampleRate
                  << ", PreferredIoBufferDuration=" << state.preferredIoBufferDuration
                  << ", InputGain=" << state.inputGain << "]";
}

// The state subject starts as Inactive, and being a behavior subject it gives a new subscriber the
// latest state at once. Notifications are not registered here but on the first successful
// activation.
IosAudioSession::IosAudioSession(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      notificationQueue_(std::make_shared<platform::audiotoolbox::OperationQueue>("AudioSession-Notifications")),
      audioSession_(AudioSession::SharedInstance()),
      sourceDeviceDisconnectedEventHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      sourceDeviceConnectedEventHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      mediaServicesResetEventHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      audioSessionStateSubject_(
          observableFactory->CreateBehaviorSubject<AudioSessionState, MediaStatus>(AudioSessionState::Inactive)) {}

// Tears down both users one after the other. If both are started, the first call finds the other
// still in use and leaves the session alone, and the second does the real deactivation and
// restore. Notifications still queued are cancelled before the observers are removed.
IosAudioSession::~IosAudioSession() {
    MediaStatus status = TeardownPlaybackRecord();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "Unable to tear down playback-record, status [" << status << "]");
    status = TeardownPlaybackOnly();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "Unable to tear down playback-only, status [" << status << "]");
    notificationQueue_->CancelAllOperations();
    UnregisterNotifications();
}

std::unique_ptr<disposable::IDisposable> IosAudioSession::Subscribe(
    observable::Subscriber<AudioSessionState, MediaStatus>&& subscriber) {
    return audioSessionStateSubject_->Subscribe(std::move(subscriber));
}

const std::shared_ptr<const observable::ObservableUtilities>& IosAudioSession::GetUtilities() const {
    return audioSessionStateSubject_->GetUtilities();
}

MediaStatus IosAudioSession::SetupPlaybackRecord(const uint64_t& preferredSampleRate, const uint64_t&) {
    MediaStatus status = MediaStatus::OK;
    // The lambda writes into a local by reference, which relies on the call waiting for it to
    // finish. If the guard has nothing to start, the body does not run and the status stays OK.
    playbackRecordStartStop_.GuardedStartAndWait([&] { status = SetupPlaybackRecordBody(preferredSampleRate); });
    return status;
}

MediaStatus IosAudioSession::SetupPlaybackOnly(const uint64_t&) {
    MediaStatus status = MediaStatus::OK;
    playbackOnlyStartStop_.GuardedStartAndWait([&] { status = SetupPlaybackOnlyBody(); });
    return status;
}

MediaStatus IosAudioSession::TeardownPlaybackRecord() {
    MediaStatus status = MediaStatus::OK;
    // The guard of the other user is passed in, so the body can tell whether the session is still
    // needed.
    playbackRecordStartStop_.GuardedStopAndWait([&] { status = TeardownBody(playbackOnlyStartStop_); });
    return status;
}

MediaStatus IosAudioSession::TeardownPlaybackOnly() {
    MediaStatus status = MediaStatus::OK;
    playbackOnlyStartStop_.GuardedStopAndWait([&] { status = TeardownBody(playbackRecordStartStop_); });
    return status;
}

// Call this before the session is changed. A later call would save this class's own settings as
// the original ones, and the restore would then bring back the wrong state.
void IosAudioSession::CaptureOriginalState() {
    originalSessionState_ = GetAudioSessionState();
}

IosAudioSession::AvAudioSessionState IosAudioSession::GetAudioSessionState() const {
    AvAudioSessionState state;
    state.category = audioSession_.GetCategory();
    state.categoryOptions = audioSession_.GetCategoryOptions();
    state.mode = audioSession_.GetMode();
    state.preferredSampleRate = audioSession_.GetPreferredSampleRate();
    state.preferredIoBufferDuration = audioSession_.GetPreferredIoBufferDuration();
    state.inputGain = audioSession_.GetInputGain();
    return state;
}

bool IosAudioSession::IsOlderThan10() const {
    return CompareVersions(audioSession_.GetSystemVersion(), "10.0") < 0;
}

// Joins the preserved original bits with a fixed set that depends on the system version. Original
// options 0x21 keep 0x21 & 0x17 = 0x1, which gives 0x69 from version 10 on and 0xD before it.
// Without a saved state nothing is preserved.
uint64_t IosAudioSession::GetCategoryOptionsForPlaybackOnly() const {
    uint64_t preserved = 0;
    if (originalSessionState_) {
        preserved = originalSessionState_->categoryOptions & kPreservedOptionsMask;
    } else {
        TAVRIN_DEBUG_ASSERT(false,
                            "Calling GetOptionsFromOriginalSessionStateToPreserve without valid original "
                            "session state");
    }
    return preserved | (IsOlderThan10() ? kPlaybackOnlyOptionsBefore10 : kPlaybackOnlyOptions);
}

void IosAudioSession::LogSetState() {
    TAVRIN_LOG(logger_, Debug) << "Audio session state has been set to [" << GetAudioSessionState() << "]";
}

MediaStatus IosAudioSession::SetupPlaybackRecordBody(uint64_t preferredSampleRate) {
    // Remembered for MatchPerferredWithHardwareSampleRate, which compares it with the rate the
    // hardware delivers.
    preferredSampleRate_ = preferredSampleRate;
    // With playback-only already started, the current settings are this class's own, and the true
    // original was saved by that setup.
    if (!playbackOnlyStartStop_.IsStarted()) {
        CaptureOriginalState();
    }
    // Playback-record uses the playback-only options plus one bit: 0x69 from the example above
    // becomes 0x6D. The saved state is read here, so the capture has to come first.
    const uint64_t options = GetCategoryOptionsForPlaybackOnly() | kAllowBluetooth;
    // Stops at the first call that fails, while the settings made before it stay applied. A
    // refused category is reported as DeviceBusy, every other refusal as Failed. The log after the
    // lambda reads the session back and so shows what really took effect, even after a failure.
    const MediaStatus status = [&] {
        std::string error;
        if (!audioSession_.SetCategory(AudioSession::kCategoryPlayAndRecord, options, &error)) {
            WarnFailedCall(logger_,
                           "[audioSession_ setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:categoryOptions "
                           "error:&error]",
                           error);
            return MediaStatus::DeviceBusy;
        }
        if (!audioSession_.SetPreferredSampleRate(static_cast<double>(preferredSampleRate), &error)) {
            WarnFailedCall(
                logger_,
                "[audioSession_ setPreferredSampleRate:preferredSampleRate / boost::units::si::hertz error:&error]",
                error);
            return MediaStatus::Failed;
        }
        if (!audioSession_.SetMode(AudioSession::kModeVideoRecording, &error)) {
            WarnFailedCall(logger_, "[audioSession_ setMode:AVAudioSessionModeVideoRecording error:&error]", error);
            return MediaStatus::Failed;
        }
        // Applied a second time with the same options, so that after the mode change the category
        // and its options are the ones asked for.
        if (!audioSession_.SetCategory(AudioSession::kCategoryPlayAndRecord, options, &error)) {
            WarnFailedCall(logger_,
                           "[audioSession_ setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:categoryOptions "
                           "error:&error]",
                           error);
            return MediaStatus::DeviceBusy;
        }
        if (!audioSession_.OverrideOutputAudioPort(kPortOverrideNone, &error)) {
            WarnFailedCall(
                logger_, "[audioSession_ overrideOutputAudioPort:AVAudioSessionPortOverrideNone error:&error]", error);
            return MediaStatus::Failed;
        }
        return MediaStatus::OK;
    }();
    LogSetState();
    return status;
}

MediaStatus IosAudioSession::SetupPlaybackOnlyBody() {
    // The playback-record configuration covers playback as well. Reconfiguring would take away its
    // options, and capturing now would overwrite the saved original state.
    if (playbackRecordStartStop_.IsStarted()) {
        return MediaStatus::OK;
    }
    CaptureOriginalState();
    const MediaStatus status = [&] {
        std::string error;
        // Playback-only also uses the play-and-record category; it differs from the full setup in
        // leaving the sample rate and the mode as they are and not adding the Bluetooth bit
        // itself.
        if (!audioSession_.SetCategory(AudioSession::kCategoryPlayAndRecord, GetCategoryOptionsForPlaybackOnly(),
                                       &error)) {
            WarnFailedCall(logger_,
                           "[audioSession_ setCategory:AVAudioSessionCategoryPlayAndRecord withOptions:categoryOptions "
                           "error:&error]",
                           error);
            return MediaStatus::DeviceBusy;
        }
        if (!audioSession_.OverrideOutputAudioPort(kPortOverrideNone, &error)) {
            WarnFailedCall(
                logger_, "[audioSession_ overrideOutputAudioPort:AVAudioSessionPortOverrideNone error:&error]", error);
            return MediaStatus::Failed;
        }
        return MediaStatus::OK;
    }();
    LogSetState();
    return status;
}

// Does nothing while the other user is started, because both share one session. Otherwise the
// observers go first, so that route changes caused by the deactivation do not come back as device
// events. The original state is restored only after a successful deactivation; if that fails, its
// status is returned and the settings stay.
MediaStatus IosAudioSession::TeardownBody(const threading::SafeStartStop& other) {
    if (other.IsStarted()) {
        return MediaStatus::OK;
    }
    UnregisterNotifications();
    MediaStatus status = DeactivateWithRetries();
    if (status == MediaStatus::OK) {
        status = RestoreAudioSessionState();
    }
    return status;
}

MediaStatus IosAudioSession::AllowActive() {
    // Without a completed setup there is nothing to activate. The result is still OK, so OK alone
    // does not tell the caller that the session is active.
    if (!playbackRecordStartStop_.IsStarted() && !playbackOnlyStartStop_.IsStarted()) {
        return MediaStatus::OK;
    }
    // Subscribers see Activating and then either Active or Inactive, so a failed attempt does not
    // leave them in the transitional state.
    audioSessionStateSubject_->OnNext(AudioSessionState::Activating);
    std::string error;
    if (!audioSession_.SetActive(true, 0, &error)) {
        WarnFailedCall(logger_, "[audioSession_ setActive:YES error:&error]", error);
        audioSessionStateSubject_->OnNext(AudioSessionState::Inactive);
        return MediaStatus::Failed;
    }
    TAVRIN_LOG(logger_, Debug) << "Audio session has been activated";
    audioSessionStateSubject_->OnNext(AudioSessionState::Active);
    // The guard keeps repeated activations, for example after each interruption, from adding a
    // second pair of observers and triggering every event twice.
    notificationsStartStop_.GuardedStartAndWait([this] { RegisterNotifications(); });
    return MediaStatus::OK;
}

void IosAudioSession::RegisterNotifications() {
    // The callbacks capture shared handlers and the logger instead of this, so one that is still
    // running on the notification queue does not depend on the session object's lifetime.
    const auto disconnected = sourceDeviceDisconnectedEventHandler_;
    const auto connected = sourceDeviceConnectedEventHandler_;
    const auto logger = logger_;
    routeChangeObserver_ = audioSession_.AddObserver(
        AudioSession::kRouteChangeNotification, notificationQueue_,
        [disconnected, connected, logger](const AudioSession::UserInfo& userInfo) {
            const auto entry = userInfo.find(AudioSession::kRouteChangeReasonKey);
            // A notification without a reason counts as 0, which matches neither case below and
            // triggers nothing.
            const int64_t reason = entry == userInfo.end() ? 0 : entry->second;
            TAVRIN_LOG(logger, Debug) << "Received audio session route change notification with reason ["
                                      << static_cast<uint64_t>(reason) << "]";
            if (reason == kReasonNewDeviceAvailable) {
                connected->Trigger();
            } else if (reason == kReasonOldDeviceUnavailable) {
                disconnected->Trigger();
            }
        });
    const auto reset = mediaServicesResetEventHandler_;
    mediaServicesResetObserver_ =
        audioSession_.AddObserver(AudioSession::kMediaServicesWereResetNotification, notificationQueue_,
                                  [reset](const AudioSession::UserInfo&) { reset->Trigger(); });
}

void IosAudioSession::UnregisterNotifications() {
    notificationsStartStop_.GuardedStopAndWait([this] {
        // A token of 0 means that no observer is registered. Resetting it after removal keeps a
        // repeated call from removing the same observer twice.
        if (routeChangeObserver_ != 0) {
            audioSession_.RemoveObserver(routeChangeObserver_);
            routeChangeObserver_ = 0;
        }
        if (mediaServicesResetObserver_ != 0) {
            audioSession_.RemoveObserver(mediaServicesResetObserver_);
            mediaServicesResetObserver_ = 0;
        }
    });
}

// Makes a single attempt; the option lets other apps know that they may resume their audio.
MediaStatus IosAudioSession::DeactivateWithNotifyingOtherApps() {
    std::string error;
    if (!audioSession_.SetActive(false, kNotifyOthersOnDeactivation, &error)) {
        WarnFailedCall(logger_,
                       "[audioSession_ setActive:NO "
                       "withOptions:AVAudioSessionSetActiveOptionNotifyOthersOnDeactivation error:&error]",
                       error);
        return MediaStatus::Failed;
    }
    return MediaStatus::OK;
}

// Tries several times because iOS can refuse to deactivate a session while audio I/O is still
// running. The published states follow each attempt: one failure and then a success gives
// Deactivating, Active, Deactivating, Inactive. The wait blocks the calling thread after every
// failed attempt, so a teardown can take up to the maximum number of attempts times the retry
// delay.
MediaStatus IosAudioSession::DeactivateWithRetries() {
    MediaStatus status = MediaStatus::Failed;
    for (uint32_t attempt = 0; attempt < kMaximumDeactivationAttempts; ++attempt) {
        audioSessionStateSubject_->OnNext(AudioSessionState::Deactivating);
        status = DeactivateWithNotifyingOtherApps();
        if (status == MediaStatus::OK) {
            audioSessionStateSubject_->OnNext(AudioSessionState::Inactive);
            TAVRIN_LOG(logger_, Debug) << "Audio session has been deactivated";
            return MediaStatus::OK;
        }
        // The session is still active after a refused attempt, so subscribers are told so before
        // the wait.
        audioSessionStateSubject_->OnNext(AudioSessionState::Active);
        std::this_thread::sleep_for(retryDelay_);
    }
    TAVRIN_LOG(logger_, Warn) << "Failed to deactivate audio session with status [" << status << "]";
    return status;
}

// Writes the saved values back one by one and stops at the first failure, which leaves the
// remaining ones unrestored. The category goes before the mode because a mode is valid only with
// certain categories. With no saved state there is nothing to restore, and the result is OK.
MediaStatus IosAudioSession::RestoreAudioSessionState() {
    if (!originalSessionState_) {
        TAVRIN_DEBUG_ASSERT(false, "Calling RestoreAudioSessionState without valid original session state");
        return MediaStatus::OK;
    }
    const AvAudioSessionState& original = *originalSessionState_;
    TAVRIN_LOG(logger_, Debug) << "Restoring audio session state to [" << original << "]";
    std::string error;
    if (!audioSession_.SetCategory(original.category, original.categoryOptions, &error)) {
        WarnFailedCall(logger_,
                       "[audioSession_ setCategory:originalSessionState_->category "
                       "withOptions:originalSessionState_->categoryOptions error:&error]",
                       error);
        return MediaStatus::Failed;
    }
    if (!audioSession_.SetMode(original.mode, &error)) {
        WarnFailedCall(logger_, "[audioSession_ setMode:originalSessionState_->mode error:&error]", error);
        return MediaStatus::Failed;
    }
    if (!audioSession_.SetPreferredSampleRate(original.preferredSampleRate, &error)) {
        WarnFailedCall(logger_,
                       "[audioSession_ setPreferredSampleRate:originalSessionState_->preferredSampleRate error:&error]",
                       error);
        return MediaStatus::Failed;
    }
    if (!audioSession_.SetPreferredIoBufferDuration(original.preferredIoBufferDuration, &error)) {
        WarnFailedCall(logger_,
                       "[audioSession_ setPreferredIOBufferDuration:originalSessionState_->preferredIoBufferDuration "
                       "error:&error]",
                       error);
        return MediaStatus::Failed;
    }
    // Input gain is fixed on some hardware, so it is set only where the session allows it; a fixed
    // gain is skipped and does not count as a failure.
    if (audioSession_.IsInputGainSettable() && !audioSession_.SetInputGain(original.inputGain, &error)) {
        WarnFailedCall(logger_, "[audioSession_ setInputGain:originalSessionState_->inputGain error:&error]", error);
        return MediaStatus::Failed;
    }
    return MediaStatus::OK;
}

// Fractions of a hertz are cut off. The result is true in every case, and the pointer must not be
// null.
bool IosAudioSession::TryGetHardwareSampleRate(uint64_t* hardwareSampleRate) const {
    *hardwareSampleRate = static_cast<uint64_t>(audioSession_.GetSampleRate());
    return true;
}

// Aligns the preferred rate with the input hardware. If setup asked for 48000 and the hardware
// runs at 44100, the session's preference becomes 44100; if they are equal, no call is made. The
// stored preferredSampleRate_ keeps the value from setup, so later calls still compare with the
// rate first asked for.
MediaStatus IosAudioSession::MatchPerferredWithHardwareSampleRate() {
    const uint64_t hardware = static_cast<uint64_t>(audioSession_.GetSampleRate());
    if (hardware == preferredSampleRate_) {
        return MediaStatus::OK;
    }
    TAVRIN_LOG(logger_, Debug) << "Updating audio session preferred sample rate to [" << hardware << "Hz"
                               << "], which is what the current input hardware is able to deliver";
    std::string error;
    if (!audioSession_.SetPreferredSampleRate(static_cast<double>(hardware), &error)) {
        WarnFailedCall(
            logger_, "[audioSession_ setPreferredSampleRate:hardwareSampleRate / boost::units::si::hertz error:&error]",
            error);
        return MediaStatus::Failed;
    }
    return MediaStatus::OK;
}

// As with the two registrations below, listeners are triggered from the notification queue and not
// from the registering thread. Events begin only after AllowActive has succeeded, but listeners
// may be added earlier.
std::unique_ptr<disposable::IDisposable> IosAudioSession::RegisterSourceDeviceDisconnectedEventHandler(
    const Listener& listener) {
    return sourceDeviceDisconnectedEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> IosAudioSession::RegisterSourceDeviceConnectedEventHandler(
    const Listener& listener) {
    return sourceDeviceConnectedEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> IosAudioSession::RegisterMediaServicesResetEventHandler(
    const Listener& listener) {
    return mediaServicesResetEventHandler_->AddListener(listener, "");
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
