#pragma once

#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/Audio/Apple/IAudioSession.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace platform {
namespace audiotoolbox {
class AudioSession;
class OperationQueue;
}  // namespace audiotoolbox
}  // namespace platform
namespace audio {
namespace apple {

// The SDK's one owner of the process-wide platform audio session. Puts it into the playback-record
// or the playback-only configuration, activates it, deactivates it with retries when the last
// configuration goes, and gives the application its own settings back. A second live session in the
// process is refused.
class IosAudioSession final : public IAudioSession, private system::EnsureSingleLiveInstance<IosAudioSession> {
public:
    static constexpr uint32_t kMaximumDeactivationAttempts = 10;

    // The platform session's settings that the application chose.
    struct AvAudioSessionState {
        std::string category;
        uint64_t categoryOptions = 0;
        std::string mode;
        double preferredSampleRate = 0;
        double preferredIoBufferDuration = 0;
        float inputGain = 0;
    };

    IosAudioSession(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                    const std::shared_ptr<logging::Logger>& logger);
    ~IosAudioSession() override;

    std::unique_ptr<disposable::IDisposable> Subscribe(
        observable::Subscriber<AudioSessionState, MediaStatus>&& subscriber) override;
    const std::shared_ptr<const observable::ObservableUtilities>& GetUtilities() const override;
    MediaStatus SetupPlaybackRecord(const uint64_t& preferredSampleRate, const uint64_t& framesPerSecond) override;
    MediaStatus SetupPlaybackOnly(const uint64_t& framesPerSecond) override;
    MediaStatus TeardownPlaybackRecord() override;
    MediaStatus TeardownPlaybackOnly() override;
    MediaStatus AllowActive() override;
    bool TryGetHardwareSampleRate(uint64_t* hardwareSampleRate) const override;
    MediaStatus MatchPerferredWithHardwareSampleRate() override;
    std::unique_ptr<disposable::IDisposable> RegisterSourceDeviceDisconnectedEventHandler(
        const Listener& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterSourceDeviceConnectedEventHandler(
        const Listener& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterMediaServicesResetEventHandler(const Listener& listener) override;

    // How long a failed deactivation waits before the next attempt; tests shorten it.
    void SetDeactivationRetryDelay(std::chrono::milliseconds delay) { retryDelay_ = delay; }
    // The queue of the notification listeners.
    const std::shared_ptr<platform::audiotoolbox::OperationQueue>& GetNotificationQueue() const {
        return notificationQueue_;
    }

private:
    MediaStatus SetupPlaybackRecordBody(uint64_t preferredSampleRate);
    MediaStatus SetupPlaybackOnlyBody();
    MediaStatus TeardownBody(const threading::SafeStartStop& other);
    void CaptureOriginalState();
    void RegisterNotifications();
    void UnregisterNotifications();
    uint64_t GetCategoryOptionsForPlaybackOnly() const;
    AvAudioSessionState GetAudioSessionState() const;
    MediaStatus RestoreAudioSessionState();
    MediaStatus DeactivateWithNotifyingOtherApps();
    MediaStatus DeactivateWithRetries();
    bool IsOlderThan10() const;
    void LogSetState();

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<platform::audiotoolbox::OperationQueue> notificationQueue_;
    platform::audiotoolbox::AudioSession& audioSession_;
    const std::shared_ptr<event::EventHandler<>> sourceDeviceDisconnectedEventHandler_;
    const std::shared_ptr<event::EventHandler<>> sourceDeviceConnectedEventHandler_;
    const std::shared_ptr<event::EventHandler<>> mediaServicesResetEventHandler_;
    const std::shared_ptr<observable::ISubject<AudioSessionState, MediaStatus>> audioSessionStateSubject_;
    boost::optional<AvAudioSessionState> originalSessionState_;
    uint64_t preferredSampleRate_ = 0;
    threading::SafeStartStop playbackRecordStartStop_;
    threading::SafeStartStop playbackOnlyStartStop_;
    threading::SafeStartStop notificationsStartStop_;
    uint64_t routeChangeObserver_ = 0;
    uint64_t mediaServicesResetObserver_ = 0;
    std::chrono::milliseconds retryDelay_{200};
};

std::ostream& operator<<(std::ostream& stream, const IosAudioSession::AvAudioSessionState& state);

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
