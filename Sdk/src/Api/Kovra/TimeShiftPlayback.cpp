/*
 * Carries out the playback commands of a time shift by asking its segment to change state. Play
 * and Loop first check that the app may play now, while Pause and Stop go straight to the segment.
 * These four return at once, and SubscribeToAndMonitorOperation logs the outcome later.
 * OnAppDidEnterBackground is the exception: it waits, for a limited time, until the segment has
 * answered.
 */
#include "Api/Kovra/TimeShift.h"

#include "Common/Observable/ObservableOperators.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"

#include <condition_variable>
#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using media::MediaStatus;
using media::RenderDevicePlaybackStatus;

// Playback may go on in the foreground, or in the background if the app has permission for audio
// there. Take(1) turns the status into a single answer; without it, each later move to or from the
// background would run the waiting operation again.
std::shared_ptr<observable::IObservable<bool, std::exception>> TimeShift::CanPlaybackOperationProceed() const {
    // The lambda takes the pointer instead of this, so it does not depend on the TimeShift being
    // alive.
    const auto permissions = appPermissions_;
    return applicationStatusChangeNotifier_->GetObservableIsBackgroundedStatus()
        ->Map<bool>([permissions](const bool& backgrounded) {
            return !backgrounded || permissions->CanPlayAudioInBackground();
        })
        ->Take(1);
}

// Runs operation once playback may start now, and answers Failed otherwise.
std::shared_ptr<TimeShift::StatusObservable> TimeShift::ProceedThen(
    std::function<std::shared_ptr<StatusObservable>()>&& operation) {
    const auto factory = observableFactory_;
    return CanPlaybackOperationProceed()->FlatMapLatest<MediaStatus>([factory, operation = std::move(operation)](
                                                                         const bool& canProceed) {
        // The operation is called only in the allowed case, so a refused command never touches the
        // segment.
        return canProceed
                   ? operation()
                   : observable::ObservableOperators::Just<MediaStatus, std::exception>(*factory, MediaStatus::Failed);
    });
}

void TimeShift::Play() {
    TAVRIN_LOG(logger_, Info) << *this << ": Play";
    const auto segment = segment_;
    SubscribeToAndMonitorOperation(
        ProceedThen([segment] { return segment->TryChangeStateTo(RenderDevicePlaybackStatus::Playing); }), "Play");
}

void TimeShift::Loop(const std::chrono::milliseconds& duration) {
    TAVRIN_LOG(logger_, Info) << *this << ": Loop requested with duration [" << duration.count() << "ms"
                              << "]";
    const auto segment = segment_;
    // Copies of the members go into the lambda, so it can run without holding the TimeShift
    // itself.
    const auto durations = desiredSegmentDurationSubject_;
    const Duration window = std::chrono::duration_cast<Duration>(duration);
    SubscribeToAndMonitorOperation(ProceedThen([segment, durations, window] {
                                       // The window is published only once playback is allowed,
                                       // and before the segment is asked to play. A refused Loop
                                       // therefore leaves the earlier duration in force.
                                       durations->OnNext(window);
                                       return segment->TryChangeStateTo(RenderDevicePlaybackStatus::Playing);
                                   }),
                                   "Loop");
}

// Needs no permission check: pausing is as valid in the background as in the foreground.
void TimeShift::Pause() {
    TAVRIN_LOG(logger_, Info) << *this << ": Pause";
    SubscribeToAndMonitorOperation(segment_->TryChangeStateTo(RenderDevicePlaybackStatus::Paused), "Pause");
}

void TimeShift::Stop() {
    TAVRIN_LOG(logger_, Info) << *this << ": Stop";
    // With this option set, stopping applies the same bandwidth limitation as the start of a seek.
    if (options_.lowerBandwidthWhileSeekingEnabled) {
        ApplySeekBandwidthLimitation();
    }
    SubscribeToAndMonitorOperation(segment_->TryChangeStateTo(RenderDevicePlaybackStatus::Stopped), "Stop");
}

// The name is kept as a bare pointer until the answer arrives, so pass a string literal, as the
// callers here do.
void TimeShift::SubscribeToAndMonitorOperation(const std::shared_ptr<StatusObservable>& operation, const char* name) {
    // The object stores this subscription, so a strong pointer in the callback would make it keep
    // itself alive.
    const std::weak_ptr<TimeShift> weakSelf = shared_from_this();
    std::shared_ptr<disposable::IDisposable> subscription = operation->Subscribe(
        observable::Subscriber<MediaStatus, std::exception>([weakSelf, name](const MediaStatus& status) {
            const auto alive = weakSelf.lock();
            if (!alive) {
                return;
            }
            if (status == MediaStatus::OK) {
                TAVRIN_LOG(alive->logger_, Debug) << *alive << ": Completed to [" << name << "]";
            } else {
                TAVRIN_LOG(alive->logger_, Warn)
                    << *alive << ": Failed to [" << name << "] with status [" << status << "]";
            }
        }));
    // Only the latest operation is reported; the replaced one ends here.
    operationSubscription_.Store(std::move(subscription));
}

void TimeShift::OnAppDidEnterBackground() {
    if (appPermissions_->CanPlayAudioInBackground()) {
        return;
    }
    TAVRIN_LOG(logger_, Info)
        << *this
        << ": App is entering background without audio playback permissions. Will ensure time-shift is auto paused.";

    // Shared between this thread and the callback. It lives on the heap because an answer may
    // still arrive after the wait has timed out and the method has moved on.
    struct PauseWait {
        std::mutex mutex;
        std::condition_variable condition;
        boost::optional<MediaStatus> status;
    };
    const auto wait = std::make_shared<PauseWait>();
    auto subscription =
        segment_->TryChangeStateTo(RenderDevicePlaybackStatus::Paused)
            ->Subscribe(observable::Subscriber<MediaStatus, std::exception>([wait](const MediaStatus& status) {
                {
                    std::lock_guard<std::mutex> lock(wait->mutex);
                    wait->status = status;
                }
                wait->condition.notify_all();
            }));
    boost::optional<MediaStatus> status;
    {
        std::unique_lock<std::mutex> lock(wait->mutex);
        // Testing the status rather than relying on the signal covers an answer that came before
        // the wait began, even one given inside Subscribe.
        wait->condition.wait_for(lock, kBackgroundPauseWait, [&wait] { return wait->status.is_initialized(); });
        status = wait->status;
    }
    // No status means that the time ran out, logged as N/A. SettingNotSupported is not treated as
    // a failed pause.
    if (!status || (*status != MediaStatus::OK && *status != MediaStatus::SettingNotSupported)) {
        std::ostringstream statusName;
        if (status) {
            statusName << *status;
        } else {
            statusName << "N/A";
        }
        TAVRIN_LOG(logger_, Warn) << *this << ": Failed to pause DVR segment when entering background with status ["
                                  << statusName.str() << "]";
    }
    subscription.reset();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
