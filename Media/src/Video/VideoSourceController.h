/*
 * Remembers the wanted camera settings and pushes them to the video source. The setters store a
 * value before applying it, so a setting that the current camera refuses is still tried on the
 * next one. SetPreferredFacingMode ties this together: it picks a device, switches the source to
 * it and then applies what was stored. Starting, stopping and signal recovery are left to another
 * controller. Settings are held one by one in atomics and no lock spans a method, so calls from
 * several threads can interleave between settings.
 */
#pragma once

#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/MediaStatus.h"
#include "Media/SourceDeviceConstraintSet.h"
#include "Media/SourceDeviceFlashMode.h"
#include "Media/Video/IVideoSourceControl.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/Event/Orientation.h"
#include "Common/System/AtomicOptional.h"
#include "Pipeline/MediaType.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace video {

// The camera controls: start and stop through the start/stop controller; device, torch, resolution,
// frame rate and focus applied to the capturing camera at once and kept, so that a device switch
// applies them again. TSource holds the camera as `source` (AvFoundationVideoSource's operations) and
// the frame dropper as `frameDropper`.
template <typename TSource>
class VideoSourceController final : public IVideoSourceControl,
                                    public std::enable_shared_from_this<VideoSourceController<TSource>> {
public:
    VideoSourceController(std::shared_ptr<TSource> source, std::shared_ptr<IMediaSourceControl> startStopController,
                          std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator,
                          std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> notifier,
                          std::shared_ptr<logging::Logger> logger)
        : source_(std::move(source)),
          startStopController_(std::move(startStopController)),
          sourceDeviceEnumerator_(std::move(sourceDeviceEnumerator)),
          notifier_(std::move(notifier)),
          logger_(std::move(logger)) {}

    // The body runs before the members are destroyed, so the subscriptions are disposed while the
    // source is still held. Null entries are skipped, because KeepSubscription accepts them.
    ~VideoSourceController() override {
        for (auto& subscription : subscriptions_) {
            if (subscription) {
                subscription->Dispose();
            }
        }
    }

    MediaStatus Start() override { return startStopController_->Start(); }
    MediaStatus Stop() override { return startStopController_->Stop(); }
    void RecoverSignal() override { startStopController_->RecoverSignal(); }
    // The object must already be owned by a shared_ptr, otherwise shared_from_this throws.
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return this->shared_from_this(); }

    MediaStatus SetPreferredFacingMode(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode) override {
        const auto devices = sourceDeviceEnumerator_->EnumerateSourceDevices(pipeline::MediaType::kVideo);
        if (devices.empty()) {
            if (facingMode) {
                TAVRIN_LOG(logger_, Warn)
                    << "No device found when attempting to set preferred facing mode to [" << *facingMode << "]";
            } else {
                TAVRIN_LOG(logger_, Warn) << "No device found when attempting to set preferred facing mode to ["
                                          << "N/A"
                                          << "]";
            }
            return MediaStatus::DeviceNotFound;
        }
        // The facing mode is a wish and not a condition. The first device with that mode is taken;
        // if none has it, or the mode is absent or kUndefined, the first device in the list is
        // used and the call can still succeed.
        std::shared_ptr<const ISourceDeviceInfo> chosen = devices.front();
        if (facingMode && *facingMode != pipeline::SourceDeviceFacingMode::kUndefined) {
            for (const auto& device : devices) {
                if (device->GetFacingMode() == *facingMode) {
                    chosen = device;
                    break;
                }
            }
        }
        // The switch has to come before the settings, which would otherwise go to the camera being
        // left. On failure the method returns without applying them, and the stored values stay
        // for the next attempt.
        const auto status = source_->source->UpdateSource(chosen);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "Unable to update source to use device [" << *chosen << "], error [" << status
                                      << "]";
            return status;
        }

        // The results of the calls from here on are not looked at, so a completed switch returns
        // OK even if the new camera refuses a setting. kUndefined means that no flash mode is
        // wanted, and the camera's own is left alone.
        const auto flashMode = preferredFlashMode_.load();
        if (flashMode != SourceDeviceFlashMode::kUndefined) {
            source_->source->UpdateFlashMode(flashMode);
        }
        const auto width = widthConstraints_.Load();
        const auto height = heightConstraints_.Load();
        // Width and height go to the source as a pair, so nothing is applied until both have been
        // stored.
        if (width && height) {
            source_->source->UpdateResolutionConstraints(*width, *height);
        }
        if (const auto frameRate = frameRateConstraints_.Load()) {
            // Goes through the helper and not straight to the source, so that the frame dropper
            // follows the new camera's rate.
            ApplyFrameRate(*frameRate);
        }
        if (const auto autoFocusMode = autoFocusModeConstraints_.Load()) {
            source_->source->UpdateAutoFocusModeConstraints(*autoFocusMode);
        }
        return MediaStatus::OK;
    }

    MediaStatus SetPreferredFlashMode(SourceDeviceFlashMode flashMode) override {
        // Storing kUndefined ends the repeated applying after a device switch or rotation, though
        // the value still goes to the source now.
        preferredFlashMode_.store(flashMode);
        return source_->source->UpdateFlashMode(flashMode);
    }

    MediaStatus SetResolutionConstraints(const SourceDeviceConstraintSet& width,
                                         const SourceDeviceConstraintSet& height) override {
        // Stored first, so the values survive a refusal by the current camera; the returned status
        // tells about this camera alone.
        widthConstraints_.Store(width);
        heightConstraints_.Store(height);
        return source_->source->UpdateResolutionConstraints(width, height);
    }

    MediaStatus SetFrameRateConstraints(const SourceDeviceConstraintSet& frameRate) override {
        frameRateConstraints_.Store(frameRate);
        return ApplyFrameRate(frameRate);
    }

    MediaStatus SetAutoFocusModeConstraints(const SourceDeviceConstraintSet& autoFocusMode) override {
        autoFocusModeConstraints_.Store(autoFocusMode);
        return source_->source->UpdateAutoFocusModeConstraints(autoFocusMode);
    }

    void OnDeviceOrientationChanged(const os::event::Orientation& orientation) {
        const auto status = source_->source->UpdateOrientation(orientation);
        if (status == MediaStatus::OK) {
            // After a successful rotation the stored flash mode is sent to the source again. If
            // the rotation fails, the flash is not touched and the error is just logged, since
            // there is no return value.
            const auto flashMode = preferredFlashMode_.load();
            if (flashMode != SourceDeviceFlashMode::kUndefined) {
                source_->source->UpdateFlashMode(flashMode);
            }
            return;
        }
        TAVRIN_LOG(logger_, Warn) << "Unable to update video source to new device orientation [" << orientation
                                  << "], error [" << status << "]";
    }

    void OnUiOrientationChanged(const os::event::Orientation& orientation) {
        source_->source->UpdateUiOrientation(orientation);
    }

    // Kept until the controller goes.
    void KeepSubscription(std::unique_ptr<disposable::IDisposable> subscription) {
        // The vector has no lock, so subscriptions must not be added from several threads at once.
        subscriptions_.push_back(std::move(subscription));
    }

private:
    MediaStatus ApplyFrameRate(const SourceDeviceConstraintSet& frameRate) {
        uint64_t framesPerSecond = 0;
        const auto status = source_->source->UpdateFrameRateConstraints(frameRate, &framesPerSecond);
        // If the source refuses the constraints, the dropper keeps its previous duration and stays
        // in step with the rate still in use.
        if (status == MediaStatus::OK) {
            // Turns the rate reported by the source into microseconds per frame, rounded down: 30
            // gives 33333 and 60 gives 16666. A rate of 0 is passed on as duration 0, which also
            // avoids the division by zero.
            source_->frameDropper->SetDesiredFrameDuration(
                framesPerSecond == 0 ? 0 : static_cast<int64_t>(1000000 / framesPerSecond));
        }
        return status;
    }

    const std::shared_ptr<TSource> source_;
    const std::shared_ptr<IMediaSourceControl> startStopController_;
    const std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> notifier_;
    const std::shared_ptr<logging::Logger> logger_;
    // kUndefined stands for no choice made, so this needs no optional as the constraints below do.
    std::atomic<SourceDeviceFlashMode> preferredFlashMode_{SourceDeviceFlashMode::kUndefined};
    // Empty until its setter is called, which SetPreferredFacingMode takes as nothing to apply.
    system::AtomicOptional<SourceDeviceConstraintSet> widthConstraints_;
    system::AtomicOptional<SourceDeviceConstraintSet> heightConstraints_;
    system::AtomicOptional<SourceDeviceConstraintSet> frameRateConstraints_;
    system::AtomicOptional<SourceDeviceConstraintSet> autoFocusModeConstraints_;
    std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
