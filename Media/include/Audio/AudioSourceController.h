/*
 * Splits the control of an audio source between two objects: start, stop and signal recovery go to
 * one, data source choice, echo cancellation and interruptions to the other. Calls are forwarded
 * directly, and the only state that changes here is the two interruption registrations. A
 * shared_ptr must own the controller before its listeners are registered; from then on the
 * notifier's events reach the target through the two interruption methods.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Media/Audio/AudioEchoCancelationMode.h"
#include "Media/Audio/PolarPattern.h"
#include "Media/IMediaSourceControl.h"
#include "Media/MediaStatus.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class ISourceDeviceEnumerator;
namespace audio {

// The control of a microphone over a T: start and stop through the start/stop control, the choice
// of microphone and echo cancellation and the audio interruptions through the T.
template <typename T>
class AudioSourceController final : public IMediaSourceControl,
                                    public std::enable_shared_from_this<AudioSourceController<T>> {
public:
    AudioSourceController(std::shared_ptr<T> target, std::shared_ptr<IMediaSourceControl> startStop,
                          std::shared_ptr<const ISourceDeviceEnumerator> enumerator,
                          std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> notifier,
                          std::shared_ptr<logging::Logger> logger)
        : target_(std::move(target)),
          startStop_(std::move(startStop)),
          enumerator_(std::move(enumerator)),
          notifier_(std::move(notifier)),
          logger_(std::move(logger)) {}

    // Releases the registrations in reverse order while the notifier is still held, since members
    // are destroyed after this body. Without registered listeners both are null and reset does
    // nothing.
    ~AudioSourceController() override {
        interruptionEndedRegistration_.reset();
        interruptionBeganRegistration_.reset();
    }

    // Listens to the application's audio interruptions; the listeners do nothing once it is gone.
    void RegisterInterruptionListeners() {
        // Throws std::bad_weak_ptr while no shared_ptr owns the controller, so the constructor
        // cannot do this. A strong pointer in the listeners could keep the controller alive
        // through its own registrations.
        const std::weak_ptr<AudioSourceController> weak = this->shared_from_this();
        // On a second call the new registration is made before the assignment destroys the old
        // one, so both exist for a moment.
        interruptionBeganRegistration_ =
            notifier_->RegisterDidBeginAudioInterruptionNotificationHandler(event::EventHandler<>::CreateEventListener(
                &AudioSourceController::OnAudioSessionInterruptionStarted, weak));
        interruptionEndedRegistration_ = notifier_->RegisterDidEndAudioInterruptionNotificationHandler(
            event::EventHandler<>::CreateEventListener(&AudioSourceController::OnAudioSessionInterruptionEnded, weak));
    }

    MediaStatus Start() override { return startStop_->Start(); }
    MediaStatus Stop() override { return startStop_->Stop(); }
    void RecoverSignal() override { startStop_->RecoverSignal(); }
    // Returns the controller itself, not the start/stop control it holds, and shares its ownership
    // with the caller.
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return this->shared_from_this(); }

    // T needs no common base class, just methods with these names that accept these arguments.
    void SelectDataSourceBasedOnProperties(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode,
                                           const boost::optional<pipeline::SourceDeviceLocation>& location,
                                           const boost::optional<PolarPattern>& polarPattern) {
        target_->SelectDataSourceBasedOnProperties(facingMode, location, polarPattern);
    }
    void SelectAudioEchoCancelationMode(const boost::optional<AudioEchoCancelationMode>& mode) {
        target_->SelectAudioEchoCancelationMode(mode);
    }
    // Nothing is queued here, as the selections above go straight to the target; OK does not tell
    // what the target did with them.
    MediaStatus EnsurePendingUpdatesApplied() { return MediaStatus::OK; }

    void OnAudioSessionInterruptionStarted() { target_->OnAudioSessionInterruptionStarted(); }
    void OnAudioSessionInterruptionEnded() { target_->OnAudioSessionInterruptionEnded(); }

private:
    const std::shared_ptr<T> target_;
    const std::shared_ptr<IMediaSourceControl> startStop_;
    const std::shared_ptr<const ISourceDeviceEnumerator> enumerator_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> notifier_;
    const std::shared_ptr<logging::Logger> logger_;
    std::unique_ptr<disposable::IDisposable> interruptionBeganRegistration_;
    std::unique_ptr<disposable::IDisposable> interruptionEndedRegistration_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
