#pragma once

#include "Apple/AvFoundationMediaSource.h"
#include "Media/SourceDeviceConstraintSet.h"
#include "Media/SourceDeviceFlashMode.h"
#include "Media/Video/AutoFocusMode.h"
#include "Media/Video/VideoSourceRotationMode.h"

#include "Common/OS/Event/Orientation.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/Video/Dimensions.h"

#include "Platform/Capture/MediaTime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class ThreadsafeDispatcher;
template <typename TDispatcher>
class WaitableDispatcher;
}  // namespace threading

namespace media {
namespace platform {
namespace capture {
struct SampleBuffer;
}  // namespace capture
}  // namespace platform

namespace video {
namespace apple {

// The camera source: every captured frame is copied out of its pixel buffer into a raw video payload
// in the camera's own format, time-stamped on the steady clock, and handed to the attached render
// device on the source's queue. It also keeps the video upright and applies resolution, frame-rate,
// focus and torch constraints to the camera.
class AvFoundationVideoSource final : public media::apple::AvFoundationMediaSource {
public:
    using DeviceUpdate = std::function<MediaStatus(platform::capture::CaptureDevice&)>;

    AvFoundationVideoSource(
        std::shared_ptr<const ISourceDeviceInfo> initialSourceDevice,
        std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy,
        const pipeline::PayloadIdentifier& payloadIdentifier,
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<environment::ITimeProvider> timeProvider,
        std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher,
        const pipeline::video::Dimensions& dimensions, uint64_t framesPerSecond, VideoSourceRotationMode rotationMode,
        AutoFocusMode autoFocusMode, std::shared_ptr<logging::Logger> logger);
    ~AvFoundationVideoSource() override;

    // Re-applies the current orientation to the running capture. The orientation given is the
    // device's latest and is kept as such.
    MediaStatus UpdateOrientation(const os::event::Orientation& orientation);
    // Keeps the interface orientation the application reported last; the capture reads it instead of
    // waiting on the main queue.
    void UpdateUiOrientation(const os::event::Orientation& orientation);

    // Runs the update on the current camera while it is locked for configuration; DeviceNotFound
    // without a camera, DeviceBusy when it cannot be locked. The name is for the log.
    MediaStatus UpdateConstraintIfCapturing(const DeviceUpdate& update, const char* name);
    MediaStatus UpdateFlashMode(const SourceDeviceFlashMode& flashMode);
    MediaStatus UpdateResolutionConstraints(const SourceDeviceConstraintSet& width,
                                            const SourceDeviceConstraintSet& height);
    // On success framesPerSecond is the rate the frame dropper is to deliver.
    MediaStatus UpdateFrameRateConstraints(const SourceDeviceConstraintSet& frameRate, uint64_t* framesPerSecond);
    MediaStatus UpdateAutoFocusModeConstraints(const SourceDeviceConstraintSet& autoFocusMode);

    // Chooses the format closest to width by height (long side, short side) and a frame duration for
    // the rate; the caller holds the configuration lock. A rate below 1 leaves the duration as it is.
    void SetResolutionAndFrameRateOnDevice(platform::capture::CaptureDevice& device, uint64_t width, uint64_t height,
                                           double framesPerSecond) const;

    double GetCurrentFrameRate() const { return currentFrameRate_.load(std::memory_order_acquire); }
    pipeline::MediaProtocol GetMediaProtocol() const { return mediaProtocol_.load(); }

    // A new tightly packed buffer of rows rows of bytesPerRow bytes, read with the given stride.
    std::shared_ptr<const memory::IBuffer> GetBufferFromMemoryWithLayout(const uint8_t* source, size_t stride,
                                                                         size_t bytesPerRow, size_t rows) const;

protected:
    MediaStatus SetupCaptureOutput(const std::shared_ptr<platform::capture::DispatchQueue>& queue,
                                   const std::shared_ptr<platform::capture::CaptureSession>& session,
                                   const std::shared_ptr<platform::capture::CaptureDevice>& device,
                                   const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                   std::shared_ptr<platform::capture::CaptureVideoDataOutput>* outputSlot) override;

private:
    // deviceOrientation: the platform's number of the device's orientation.
    MediaStatus SetVideoOrientation(platform::capture::CaptureDevice& device,
                                    platform::capture::CaptureVideoDataOutput& output, int32_t deviceOrientation) const;
    MediaStatus SetVideoOrientationFromUiOrientation(platform::capture::CaptureVideoDataOutput& output) const;
    int32_t GetUiOrientation() const;
    void OnFrameReceived(const platform::capture::SampleBuffer& sampleBuffer);

    const pipeline::PayloadIdentifier payloadIdentifier_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher_;
    const uint64_t longSide_;
    const uint64_t shortSide_;
    const uint64_t requestedFrameRate_;
    const VideoSourceRotationMode rotationMode_;
    const AutoFocusMode autoFocusMode_;

    // Touched on the source's queue only.
    uint64_t payloadSequenceCounter_ = 0;
    int64_t timeBase_ = 0;
    platform::capture::MediaTime firstPresentationTime_;

    std::atomic<pipeline::MediaProtocol> mediaProtocol_{pipeline::MediaProtocol::kI420};
    std::atomic<pipeline::SourceDeviceFacingMode> facingMode_{pipeline::SourceDeviceFacingMode::kUndefined};
    std::atomic<bool> firstFrameReceived_{false};
    std::atomic<double> currentFrameRate_;
    std::atomic<int32_t> deviceOrientation_{0};
    std::atomic<int32_t> uiOrientation_{0};
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
