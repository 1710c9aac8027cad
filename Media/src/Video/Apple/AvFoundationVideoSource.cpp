/*
 * Feeds a render device with camera frames and applies capture settings to the camera.
 * SetupCaptureOutput wires the output to the capture queue, then picks the pixel format; the media
 * protocol stored with it tells OnFrameReceived how many bytes a row holds, so set-up has to come
 * before the first frame. OnFrameReceived copies the pixels, stamps the copy and renders it on
 * that queue. Orientation and constraint updates come from outside the queue's frame path, lock
 * the current camera for configuration, change it and unlock on return. Protocol, facing mode,
 * frame rate and orientations are atomics because both sides use them.
 */
#include "Video/Apple/AvFoundationVideoSource.h"

#include "Video/Apple/FrameRateConstraintHelper.h"

#include "Media/IRenderDevice.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/Video/YuvFrame.h"
#include "Platform/Capture/CaptureConnection.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/DispatchQueue.h"
#include "Platform/Capture/PixelBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Capture/SampleBuffer.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

using platform::capture::CaptureDevice;
using platform::capture::CaptureDeviceFormat;
using platform::capture::CaptureSession;
using platform::capture::CaptureVideoDataOutput;
using platform::capture::FrameRateRange;
using platform::capture::MediaTime;
using platform::capture::PixelBuffer;
using platform::capture::PixelFormatType;
using platform::capture::SampleBuffer;

namespace {

// Ties a platform pixel format to the protocol its frames are labelled with. The position in the
// table below is the ranking.
struct PixelFormatPreference {
    uint32_t pixelFormat;
    pipeline::MediaProtocol mediaProtocol;
};

// The formats a camera is asked for, best first: 4:2:0 before packed 4:2:2 before RGB.
const PixelFormatPreference kPixelFormatPreferences[] = {
    {PixelFormatType::k420YpCbCr8Planar, pipeline::MediaProtocol::kI420},
    {PixelFormatType::k420YpCbCr8BiPlanarVideoRange, pipeline::MediaProtocol::kNv12},
    {PixelFormatType::k422YpCbCr8, pipeline::MediaProtocol::kUyvy},
    {PixelFormatType::k420YpCbCr8PlanarFullRange, pipeline::MediaProtocol::kI420},
    {PixelFormatType::k420YpCbCr8BiPlanarFullRange, pipeline::MediaProtocol::kNv12},
    {PixelFormatType::k422YpCbCr8FullRange, pipeline::MediaProtocol::kUyvy},
    {PixelFormatType::k32ARGB, pipeline::MediaProtocol::kArgb},
    {PixelFormatType::k32BGRA, pipeline::MediaProtocol::kBgra},
    {PixelFormatType::k32RGBA, pipeline::MediaProtocol::kRgba},
};

// Built from the preference table itself, so a format chosen from that table has an entry here.
// The map is allocated once and never deleted, which keeps it usable by a frame that arrives while
// static objects are being destroyed.
const std::unordered_map<uint32_t, pipeline::MediaProtocol>& PixelFormatToMediaProtocol() {
    static const auto* const kMap = [] {
        auto* map = new std::unordered_map<uint32_t, pipeline::MediaProtocol>();
        for (const auto& preference : kPixelFormatPreferences) {
            // For a format listed twice, emplace keeps the first entry, which is also the one the
            // search in SetupCaptureOutput stops at.
            map->emplace(preference.pixelFormat, preference.mediaProtocol);
        }
        return map;
    }();
    return *kMap;
}

// A rule matches when the requested size reaches either of its two sides, not necessarily both.
struct SessionPresetRule {
    const char* preset;
    uint64_t longSide;
    uint64_t shortSide;
};

// The order must stay from largest to smallest, because the first match wins. If 352x288 came
// first, a 1920x1080 request would stop there.
const SessionPresetRule kSessionPresetRules[] = {
    {CaptureSession::kPreset1920x1080, 1920, 1080},
    {CaptureSession::kPreset1280x720, 1280, 720},
    {CaptureSession::kPreset640x480, 640, 480},
    {CaptureSession::kPreset352x288, 352, 288},
};

// Formats whose frame-rate ranges include 1/30 second are favoured, and slower requests are sped
// up towards this duration.
const MediaTime kReferenceFrameDuration = MediaTime::Make(1, 30);
// Halves the size distance of a format that can run at the reference rate: one that is 200 pixels
// off then scores 100 and beats one that is 150 off without that rate. An exact size match scores
// 0 either way.
constexpr double kDistanceWeightWithReferenceRate = 0.5;
// Distances are whole or half numbers, so for ordinary sizes a gap below this means they are
// equal.
constexpr double kDistanceTieTolerance = 0.001;
// Used with the default height when a resolution update names neither side.
constexpr uint64_t kDefaultWidth = 480;
constexpr uint64_t kDefaultHeight = 360;
// A requested rate below this makes the camera run at a multiple of it, up to the limit on the
// next line.
constexpr double kMultipliedFrameRateLimit = 20;
constexpr double kHighestMultipliedFrameRate = 40;

// Focus modes of the platform.
constexpr int32_t kFocusModeLocked = 0;
constexpr int32_t kFocusModeAutoFocus = 1;
constexpr int32_t kFocusModeContinuousAutoFocus = 2;
constexpr int32_t kExposureModeContinuousAutoExposure = 2;
// Torch modes of the platform.
constexpr int32_t kTorchModeOff = 0;
constexpr int32_t kTorchModeOn = 1;
constexpr int32_t kTorchModeAuto = 2;

// A mode other than the two named ones ends up as continuous auto focus.
int32_t ToFocusMode(AutoFocusMode mode) {
    switch (mode) {
        case AutoFocusMode::Locked:
            return kFocusModeLocked;
        case AutoFocusMode::AutoThenLocked:
            return kFocusModeAutoFocus;
        default:
            return kFocusModeContinuousAutoFocus;
    }
}

// Unlocks the camera's configuration on every exit.
class ConfigurationLock {
public:
    // Takes over a lock that is already held and does not acquire one. Create it right after
    // LockForConfiguration has succeeded; otherwise the destructor releases a lock that was never
    // taken.
    explicit ConfigurationLock(CaptureDevice& device) : device_(device) {}
    ~ConfigurationLock() { device_.UnlockForConfiguration(); }
    // A copy would unlock the same camera a second time.
    ConfigurationLock(const ConfigurationLock&) = delete;
    ConfigurationLock& operator=(const ConfigurationLock&) = delete;

private:
    CaptureDevice& device_;
};

// Unlocks the pixel buffer on every exit.
class PixelBufferLock {
public:
    // As with ConfigurationLock, the buffer must already be locked. The buffer is held by
    // reference and has to outlive this object.
    explicit PixelBufferLock(PixelBuffer& buffer) : buffer_(buffer) {}
    ~PixelBufferLock() { buffer_.UnlockReadOnly(); }
    PixelBufferLock(const PixelBufferLock&) = delete;
    PixelBufferLock& operator=(const PixelBufferLock&) = delete;

private:
    PixelBuffer& buffer_;
};

// value x 90000 / timescale, rounded half away from zero, into [0, 2^64 - 1].
uint64_t ToRtpTimeStamp(const MediaTime& presentationTime) {
    // A value of 1001 with timescale 30000 gives 1001 x 90000 / 30000 = 3003 ticks.
    const double ticks = static_cast<double>(static_cast<uint64_t>(presentationTime.value)) * 90000.0 /
                         static_cast<double>(static_cast<uint32_t>(presentationTime.timescale));
    const double rounded = std::round(ticks);
    // Written as a negation so that NaN, the result of 0 / 0 when value and timescale are both
    // zero, also returns 0. Converting NaN to an integer would be undefined.
    if (!(rounded > 0)) {
        return 0;
    }
    // The constant is 2^64, the first double that no longer fits. Infinity, from a non-zero value
    // over a zero timescale, is caught here too.
    if (rounded >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(rounded);
}

// ceil(side x numerator / denominator) with its lowest bit cleared, into [0, 2^64 - 2].
uint64_t CompleteSide(uint64_t side, unsigned numerator, unsigned denominator) {
    // The product is formed in 128 bits because side x numerator can exceed 64. Adding denominator
    // - 1 rounds the division up: for 854 x 3 / 4 it is (2562 + 3) / 4 = 641.
    const unsigned __int128 scaled = (static_cast<unsigned __int128>(side) * numerator + denominator - 1) / denominator;
    // With 4 / 3 a very large side can grow past 64 bits; it is held at the largest even value
    // instead of wrapping to a small one.
    if (scaled >= (static_cast<unsigned __int128>(1) << 64)) {
        return std::numeric_limits<uint64_t>::max() - 1;
    }
    // 641 becomes 640. Even sides suit 4:2:0 video, where one chroma sample covers two pixels in
    // each direction.
    return static_cast<uint64_t>(scaled) & ~static_cast<uint64_t>(1);
}

const char* TrueOrFalse(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The requested size is kept as long and short side, so 720x1280 and 1280x720 select the same
// preset and format. The current frame rate starts at the requested one, which is what the first
// SetupCaptureOutput applies.
AvFoundationVideoSource::AvFoundationVideoSource(
    std::shared_ptr<const ISourceDeviceInfo> initialSourceDevice,
    std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy,
    const pipeline::PayloadIdentifier& payloadIdentifier, std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<environment::ITimeProvider> timeProvider,
    std::shared_ptr<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>> waitableDispatcher,
    const pipeline::video::Dimensions& dimensions, uint64_t framesPerSecond, VideoSourceRotationMode rotationMode,
    AutoFocusMode autoFocusMode, std::shared_ptr<logging::Logger> logger)
    : AvFoundationMediaSource(std::move(initialSourceDevice), std::move(deviceIdCompositionStrategy),
                              std::move(logger)),
      payloadIdentifier_(payloadIdentifier),
      bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      timeProvider_(std::move(timeProvider)),
      waitableDispatcher_(std::move(waitableDispatcher)),
      longSide_(std::max(dimensions.width, dimensions.height)),
      shortSide_(std::min(dimensions.width, dimensions.height)),
      requestedFrameRate_(framesPerSecond),
      rotationMode_(rotationMode),
      autoFocusMode_(autoFocusMode),
      currentFrameRate_(static_cast<double>(framesPerSecond)) {}

AvFoundationVideoSource::~AvFoundationVideoSource() = default;

// Configures output, session and camera in an order that matters: protocol before the output is
// attached, preset before the camera format, and attachment before orientation. The output slot is
// filled before the later checks, so a failing return can leave an output in it.
MediaStatus AvFoundationVideoSource::SetupCaptureOutput(const std::shared_ptr<platform::capture::DispatchQueue>& queue,
                                                        const std::shared_ptr<CaptureSession>& session,
                                                        const std::shared_ptr<CaptureDevice>& device,
                                                        const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                                        std::shared_ptr<CaptureVideoDataOutput>* outputSlot) {
    std::string error;
    // The lock is held until the method returns, because SetResolutionAndFrameRateOnDevice and the
    // focus and exposure settings below rely on it.
    if (!device->LockForConfiguration(&error)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to lock capture device [" << device->GetDescription() << "]: " << error;
        return MediaStatus::DeviceBusy;
    }
    ConfigurationLock configurationLock(*device);

    // The output holds the source only weakly: a frame arriving after the source has gone is ignored.
    const std::weak_ptr<AvFoundationVideoSource> weakSelf =
        std::static_pointer_cast<AvFoundationVideoSource>(shared_from_this());
    auto callback = [weakSelf](const SampleBuffer& sampleBuffer) {
        // The strong reference lasts for the whole call, so the source cannot be destroyed in the
        // middle of a frame.
        if (const auto self = weakSelf.lock()) {
            self->OnFrameReceived(sampleBuffer);
        }
    };

    auto output = std::make_shared<CaptureVideoDataOutput>();
    // The stand-in output offers the pixel formats of the camera it serves.
    output->SetAvailablePixelFormats(device->GetAvailablePixelFormats());
    *outputSlot = output;

    output->SetSampleBufferDelegate(std::move(callback), queue);
    if (!output->HasSampleBufferDelegate()) {
        TAVRIN_LOG(logger_, Warn) << "Setting of video callback handler failed";
        return MediaStatus::Failed;
    }
    // The sequence counter and time base have no lock of their own. They depend on frames being
    // delivered on exactly this queue.
    if (output->GetSampleBufferCallbackQueue() != queue) {
        TAVRIN_LOG(logger_, Warn) << "Setting of video queue failed";
        return MediaStatus::Failed;
    }
    // Late frames are queued and not dropped, so time spent in OnFrameReceived, rendering
    // included, holds up the frames behind it.
    output->SetAlwaysDiscardsLateVideoFrames(false);

    const auto available = output->GetAvailablePixelFormats();
    const PixelFormatPreference* chosen = nullptr;
    // The table decides, not the order in which the camera lists its formats. A camera offering
    // 32BGRA first and bi-planar video range second is set to the bi-planar format.
    for (const auto& preference : kPixelFormatPreferences) {
        if (std::find(available.begin(), available.end(), preference.pixelFormat) != available.end()) {
            chosen = &preference;
            break;
        }
    }
    if (chosen == nullptr) {
        TAVRIN_LOG(logger_, Warn) << "Unable to find a suitable pixel format from source [" << device->GetDescription()
                                  << "]";
        return MediaStatus::Failed;
    }
    output->SetPixelFormat(chosen->pixelFormat);
    // Stored before the output joins the session, so its first frame is not measured with the
    // protocol of an earlier capture. The lookup cannot miss, since the format came from the same
    // table.
    mediaProtocol_.store(PixelFormatToMediaProtocol().at(chosen->pixelFormat));

    // Stays in force when no rule matches, for example for 320x240, which reaches neither 352 nor
    // 288.
    const char* preset = CaptureSession::kPresetHigh;
    for (const auto& rule : kSessionPresetRules) {
        // A 960x720 request gets the 1280x720 preset because its short side reaches 720. If the
        // session refuses that preset, the search goes on to the smaller ones.
        if (session->CanSetSessionPreset(rule.preset) && (longSide_ >= rule.longSide || shortSide_ >= rule.shortSide)) {
            preset = rule.preset;
            break;
        }
    }
    session->SetSessionPreset(preset);

    if (!session->CanAddOutput(output)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to attach capture output for source [" << device->GetDescription() << "]";
        return MediaStatus::DeviceBusy;
    }
    session->AddOutput(output);

    // Done after the preset because on this platform a session preset can select the camera's
    // active format itself and would replace an earlier choice.
    SetResolutionAndFrameRateOnDevice(*device, longSide_, shortSide_, GetCurrentFrameRate());

    // The orientation belongs to the output's connection, which exists once the output has been
    // added to a session.
    const auto orientationStatus = SetVideoOrientation(*device, *output, deviceOrientation_.load());
    if (orientationStatus != MediaStatus::OK) {
        return orientationStatus;
    }

    // The settings from here on are optional. A camera without one of them keeps what it has, and
    // set-up still succeeds.
    const int32_t focusMode = ToFocusMode(autoFocusMode_);
    if (device->IsFocusModeSupported(focusMode)) {
        device->SetFocusMode(focusMode);
    }
    if (device->IsSmoothAutoFocusSupported()) {
        device->SetSmoothAutoFocusEnabled(true);
    }
    if (device->IsExposureModeSupported(kExposureModeContinuousAutoExposure)) {
        device->SetExposureMode(kExposureModeContinuousAutoExposure);
    }
    if (device->IsLowLightBoostSupported()) {
        device->SetAutomaticallyEnablesLowLightBoost(true);
    }

    // Makes the next frame set a new time base, so the time stamps of a restarted capture begin at
    // the current clock. The sequence counter is not reset and runs on across captures.
    firstFrameReceived_.store(false);
    facingMode_.store(sourceDevice->GetFacingMode());
    return MediaStatus::OK;
}

// Removes the padding at the end of each row. With a stride of 448 and 400 bytes per row, 10 rows
// become 4000 contiguous bytes. The source must hold a full stride for each row but the last, and
// at least bytesPerRow there.
std::shared_ptr<const memory::IBuffer> AvFoundationVideoSource::GetBufferFromMemoryWithLayout(const uint8_t* source,
                                                                                              size_t stride,
                                                                                              size_t bytesPerRow,
                                                                                              size_t rows) const {
    const size_t size = bytesPerRow * rows;
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* destination = buffer->GetDirectPointer()->GetPointer();
    // Without padding the rows are already contiguous, so a single copy does.
    if (stride == bytesPerRow) {
        // An empty image may come with a null source, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (size > 0) {
            std::memcpy(destination, source, size);
        }
    } else {
        for (size_t row = 0; row < rows; ++row) {
            std::memcpy(destination + row * bytesPerRow, source + row * stride, bytesPerRow);
        }
    }
    return buffer;
}

// Runs on the capture queue once per sample. A sample that cannot be locked or has no valid time
// is dropped before any counter or time base changes.
void AvFoundationVideoSource::OnFrameReceived(const SampleBuffer& sampleBuffer) {
    const auto& pixels = sampleBuffer.imageBuffer;
    if (!pixels || !pixels->LockReadOnly()) {
        const auto device = GetCaptureDevice();
        TAVRIN_LOG(logger_, Error) << "Unable to lock video frame received from ["
                                   << (device ? device->GetDescription() : std::string("none")) << "]";
        return;
    }
    // Takes over the lock obtained in the condition above. The pixel memory may be read only while
    // it is held, so the copies below have to happen before it goes.
    PixelBufferLock pixelBufferLock(*pixels);

    const MediaTime& presentationTime = sampleBuffer.presentationTime;
    // Checked before the first-frame logic, since an invalid time taken as the base would spoil
    // every later time stamp of the capture.
    if (!presentationTime.valid) {
        TAVRIN_LOG(logger_, Error) << "Unable to extract presentation timestamp from frame";
        return;
    }

    // Read once, so the row sizes and the label on the payload agree even if a new set-up changes
    // the stored protocol meanwhile.
    const auto protocol = mediaProtocol_.load();
    std::shared_ptr<const memory::IBuffer> mediaData;
    // No planes means one packed image. The row length comes from the width and the pixel size,
    // not from the stride: 640 pixels of 4 bytes are 2560 bytes, and anything beyond that is
    // padding.
    if (pixels->GetPlaneCount() == 0) {
        const auto& packed = pixels->GetPacked();
        mediaData = GetBufferFromMemoryWithLayout(packed.bytes.data(), packed.bytesPerRow,
                                                  pixels->GetWidth() * YuvFrame::GetPixelSizeInBytes(protocol),
                                                  pixels->GetHeight());
    } else {
        std::vector<std::shared_ptr<const memory::IBuffer>> planes;
        planes.reserve(pixels->GetPlaneCount());
        // Each plane is copied with its own width and height, because chroma planes are smaller
        // than the image. In a 640x480 bi-planar 4:2:0 frame the second plane has 320x240 entries
        // of two bytes, so its rows are again 640 bytes.
        for (size_t index = 0; index < pixels->GetPlaneCount(); ++index) {
            const auto& plane = pixels->GetPlane(index);
            planes.push_back(GetBufferFromMemoryWithLayout(plane.bytes.data(), plane.bytesPerRow,
                                                           plane.width * YuvFrame::GetPixelSizeInBytes(protocol, index),
                                                           plane.height));
        }
        mediaData = bufferFactory_->CreateBuffer(std::move(planes));
    }

    MediaTime duration = sampleBuffer.duration;
    // Without a usable duration on the sample, the camera's shortest frame duration stands in, or
    // zero if there is no camera any more.
    if (!duration.valid || duration.IsZero()) {
        const auto device = GetCaptureDevice();
        duration = device ? device->GetActiveVideoMinFrameDuration() : MediaTime::Zero();
    }

    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            timeProvider_->GetSteadyClockTimePoint().time_since_epoch())
                            .count();
    // The exchange tests and sets the flag in one step, so one frame after each set-up is treated
    // as the first.
    const bool firstFrame = !firstFrameReceived_.exchange(true);
    if (firstFrame) {
        timeBase_ = now;
        firstPresentationTime_ = presentationTime;
    }
    // Arrival time is used for the first frame alone; later ones advance by their presentation
    // time, so delivery delays do not show up. With a base of 5000000 and presentation times of
    // 10.0 and 10.5 seconds, the second frame gets 5500000.
    const int64_t timeStamp = timeBase_ + presentationTime.Subtract(firstPresentationTime_).Microseconds();

    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions.width = static_cast<uint32_t>(pixels->GetWidth());
    info.displayDimensions.height = static_cast<uint32_t>(pixels->GetHeight());
    info.storageDimensions = info.displayDimensions;
    info.sourceDeviceFacingMode = facingMode_.load();
    info.frameNumber = -1;

    // The payload carries three clocks: local and segment start times are the arrival time, the
    // time stamp is the rebased capture time, and the RTP time stamp comes straight from the
    // presentation time without rebasing.
    const auto payload = pipeline::PayloadBuilder()
                             .WithMediaData(std::move(mediaData))
                             .WithMediaType(pipeline::MediaType::kVideo)
                             .WithMediaProtocol(protocol)
                             .WithSequenceNumber(payloadSequenceCounter_++)
                             .WithLocalTimeStamp(pipeline::Payload::TimeStamp(now))
                             .WithSegmentStartTimeStamp(pipeline::Payload::TimeStamp(now))
                             .WithTimeStamp(pipeline::Payload::TimeStamp(timeStamp))
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                             .WithDuration(pipeline::Payload::Duration(duration.Microseconds()))
                             .WithRtpTimeStamp(ToRtpTimeStamp(presentationTime))
                             .WithMarker(pipeline::MediaMarker::kNone)
                             .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone)
                             .WithPayloadIdentifier(payloadIdentifier_)
                             .WithPayloadInfo(pipeline::PayloadInfo(info))
                             .BuildPayload();

    // Logged this late because the message prints the finished payload.
    if (firstFrame) {
        const auto device = GetCaptureDevice();
        TAVRIN_LOG(logger_, Info) << "AVF source for device ["
                                  << (device ? device->GetDescription() : std::string("none"))
                                  << "] received first frame  [" << *payload << "]";
    }

    // Without a render device the frame is discarded here, but it has already used a sequence
    // number and may have set the time base.
    const auto renderDevice = GetAttachedRenderDevice();
    if (!renderDevice) {
        return;
    }
    // A failing render must not end the capture queue; the frame is lost.
    try {
        renderDevice->Render(payload);
    } catch (const std::exception& exception) {
        // Throttled because a render device that keeps failing would otherwise write a line for
        // every frame.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "Render device failed to render captured frame: " << exception.what();
    }
}

MediaStatus AvFoundationVideoSource::UpdateOrientation(const os::event::Orientation& orientation) {
    // Only a known orientation is kept: an unknown one fails this update, never a later capture set-up.
    const auto value = static_cast<int32_t>(orientation);
    if (value >= 0 && value <= 6) {
        deviceOrientation_.store(value);
    }
    const auto device = GetCaptureDevice();
    const auto output = GetCaptureOutput();
    // With no capture running this still counts as success: the orientation kept above is applied
    // by the next SetupCaptureOutput.
    if (!device || !output) {
        return MediaStatus::OK;
    }
    std::string error;
    if (!device->LockForConfiguration(&error)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to lock device [" << device->GetDescription()
                                  << "]. Cannot update orientation. Error: " << error;
        return MediaStatus::DeviceBusy;
    }
    ConfigurationLock configurationLock(*device);
    // Passes the reported value, not the stored one, so an unknown orientation reaches the failure
    // branch of SetVideoOrientation. When the source follows the interface rotation, the value is
    // not looked at.
    return SetVideoOrientation(*device, *output, value);
}

// Changes nothing on a running capture by itself. The value is read the next time an orientation
// is applied, and its range is checked there.
void AvFoundationVideoSource::UpdateUiOrientation(const os::event::Orientation& orientation) {
    uiOrientation_.store(static_cast<int32_t>(orientation));
}

MediaStatus AvFoundationVideoSource::SetVideoOrientation(CaptureDevice& /*device*/, CaptureVideoDataOutput& output,
                                                         int32_t deviceOrientation) const {
    // In this mode the device orientation plays no part.
    if (rotationMode_ == VideoSourceRotationMode::FollowUiRotation) {
        return SetVideoOrientationFromUiOrientation(output);
    }
    const auto connection = output.GetConnection();
    if (!connection) {
        TAVRIN_LOG(logger_, Warn) << "Unable to access capture connection";
        return MediaStatus::Failed;
    }
    // A connection that cannot be rotated is not an error; its frames stay as the camera delivers
    // them.
    if (!connection->IsVideoOrientationSupported()) {
        return MediaStatus::OK;
    }
    // Values 1 to 4 are passed on with the same number. 0, 5 and 6 are known but have no video
    // orientation of their own here, so the interface orientation decides.
    switch (deviceOrientation) {
        case 1:
        case 2:
        case 3:
        case 4:
            connection->SetVideoOrientation(deviceOrientation);
            return MediaStatus::OK;
        case 0:
        case 5:
        case 6:
            return SetVideoOrientationFromUiOrientation(output);
        default:
            TAVRIN_FAIL("Unexpected device orientation found: [" << deviceOrientation << "]");
    }
}

MediaStatus AvFoundationVideoSource::SetVideoOrientationFromUiOrientation(CaptureVideoDataOutput& output) const {
    const auto connection = output.GetConnection();
    if (!connection) {
        TAVRIN_LOG(logger_, Warn) << "Unable to access capture connection";
        return MediaStatus::Failed;
    }
    if (connection->IsVideoOrientationSupported()) {
        const int32_t uiOrientation = GetUiOrientation();
        // Other values, such as the initial 0 before the application has reported anything, leave
        // the connection's orientation as it is, and the result is still OK.
        if (uiOrientation >= 1 && uiOrientation <= 4) {
            connection->SetVideoOrientation(uiOrientation);
        }
    }
    return MediaStatus::OK;
}

int32_t AvFoundationVideoSource::GetUiOrientation() const {
    // The last orientation the application reported: waiting on the main queue here would deadlock
    // whenever the main thread itself waits for the capture queue.
    return uiOrientation_.load();
}

// The shared frame for the constraint updates below. The update runs before this method returns,
// so it may write through pointers owned by the caller, as the frame-rate update does.
MediaStatus AvFoundationVideoSource::UpdateConstraintIfCapturing(const DeviceUpdate& update, const char* name) {
    const auto device = GetCaptureDevice();
    if (!device) {
        return MediaStatus::DeviceNotFound;
    }
    std::string error;
    if (!device->LockForConfiguration(&error)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to lock device [" << device->GetDescription() << "]. Cannot update ["
                                  << name << "]. Error: " << error;
        return MediaStatus::DeviceBusy;
    }
    ConfigurationLock configurationLock(*device);
    return update(*device);
}

MediaStatus AvFoundationVideoSource::UpdateFlashMode(const SourceDeviceFlashMode& flashMode) {
    return UpdateConstraintIfCapturing(
        [flashMode](CaptureDevice& device) {
            int32_t torchMode = kTorchModeOff;
            switch (flashMode) {
                case SourceDeviceFlashMode::kUndefined:
                    // An undefined mode leaves the torch alone and succeeds even on a camera
                    // without one.
                    return MediaStatus::OK;
                case SourceDeviceFlashMode::kAutomatic:
                    torchMode = kTorchModeAuto;
                    break;
                case SourceDeviceFlashMode::kAlwaysOn:
                    torchMode = kTorchModeOn;
                    break;
                case SourceDeviceFlashMode::kAlwaysOff:
                    torchMode = kTorchModeOff;
                    break;
                default:
                    TAVRIN_FAIL("Unrecorgnized flash mode [" << flashMode << "] supplied");
            }
            // Tested before availability, so a caller can tell a lasting lack of support from a
            // state that may pass.
            if (!device.HasTorch() || !device.IsTorchModeSupported(torchMode)) {
                return MediaStatus::SettingNotSupported;
            }
            // Switching off skips this test and so works even while the torch is unavailable.
            if (torchMode != kTorchModeOff && !device.IsTorchAvailable()) {
                return MediaStatus::SettingTemporarilyUnavailable;
            }
            device.SetTorchMode(torchMode);
            return MediaStatus::OK;
        },
        "Flash Mode");
}

// Affects the running camera. The sides given at construction are constant, and the next
// SetupCaptureOutput starts from those again.
MediaStatus AvFoundationVideoSource::UpdateResolutionConstraints(const SourceDeviceConstraintSet& width,
                                                                 const SourceDeviceConstraintSet& height) {
    return UpdateConstraintIfCapturing(
        [this, width, height](CaptureDevice& device) {
            const auto exactOrIdeal = [](const SourceDeviceConstraintSet& set) {
                // An exact value wins over an ideal one; no other part of the constraint is
                // considered.
                return set.GetExact() ? SourceDeviceConstraintSet::TryGetValue<unsigned long>(set.GetExact())
                                      : SourceDeviceConstraintSet::TryGetValue<unsigned long>(set.GetIdeal());
            };
            const auto w = exactOrIdeal(width);
            const auto h = exactOrIdeal(height);
            // Zero counts as not given, so the side is derived from the other one or taken from
            // the default.
            const bool hasWidth = w && *w > 0;
            const bool hasHeight = h && *h > 0;
            uint64_t resolvedWidth = kDefaultWidth;
            uint64_t resolvedHeight = kDefaultHeight;
            if (hasWidth && hasHeight) {
                resolvedWidth = *w;
                resolvedHeight = *h;
            } else if (hasWidth) {
                resolvedWidth = *w;
                // A missing side is completed to 4:3: width 1280 gives height 960, and in the
                // branch below height 720 gives width 960.
                resolvedHeight = CompleteSide(*w, 3, 4);
            } else if (hasHeight) {
                resolvedWidth = CompleteSide(*h, 4, 3);
                resolvedHeight = *h;
            }
            // The format search expects the long side first. Passing the current rate keeps an
            // earlier frame-rate update in force after the format changes.
            SetResolutionAndFrameRateOnDevice(device, std::max(resolvedWidth, resolvedHeight),
                                              std::min(resolvedWidth, resolvedHeight), GetCurrentFrameRate());
            return MediaStatus::OK;
        },
        "Resolution");
}

// Works with two rates: the caller gets the requested one in whole frames, while the camera may
// run at a multiple of it. Neither the output value nor the camera is touched when the constraint
// cannot be met.
MediaStatus AvFoundationVideoSource::UpdateFrameRateConstraints(const SourceDeviceConstraintSet& frameRate,
                                                                uint64_t* framesPerSecond) {
    return UpdateConstraintIfCapturing(
        [this, frameRate, framesPerSecond](CaptureDevice& device) {
            double rate = 0;
            if (!FrameRateConstraintHelper::CanSatisfyConstraint(device, frameRate, &rate)) {
                return MediaStatus::SettingNotSupported;
            }
            // A rate below one frame per second has no frame duration.
            if (!(rate >= 1)) {
                return MediaStatus::SettingNotSupported;
            }
            *framesPerSecond = static_cast<uint64_t>(rate);
            double internalRate = rate;
            if (rate < kMultipliedFrameRateLimit) {
                // At 15 the camera is moved to 30, since 45 is over the limit. At 7 it can climb
                // through 14, 21 and 28 to 35. A request of 20 or more skips this loop.
                for (int multiple = 2; multiple * rate <= kHighestMultipliedFrameRate; ++multiple) {
                    double ignored = 0;
                    if (!FrameRateConstraintHelper::CanSatisfyConstraint(
                            device, SourceDeviceConstraintSet::CreateFromExact(multiple * rate), &ignored)) {
                        // Stops at the first multiple the camera refuses and keeps the last
                        // accepted one; higher multiples are not tried.
                        break;
                    }
                    internalRate = multiple * rate;
                }
            }
            TAVRIN_LOG(logger_, Debug) << "[" << device.GetDescription() << "] set frame rate to [" << *framesPerSecond
                                       << "Hz"
                                       << "], internal frame rate is set to [" << internalRate << "]";
            // The check for at least 1 above keeps this divisor from becoming zero after the
            // fraction is cut off.
            const auto frameDuration = MediaTime::Make(1, static_cast<int32_t>(internalRate));
            // Equal longest and shortest durations pin the camera to one rate.
            device.SetActiveVideoMaxFrameDuration(frameDuration);
            device.SetActiveVideoMinFrameDuration(frameDuration);
            // Keeps the internal rate, not the requested one, so that a later resolution update or
            // set-up selects its frame duration from it.
            currentFrameRate_.store(internalRate, std::memory_order_release);
            return MediaStatus::OK;
        },
        "Frame Rate");
}

MediaStatus AvFoundationVideoSource::UpdateAutoFocusModeConstraints(const SourceDeviceConstraintSet& autoFocusMode) {
    return UpdateConstraintIfCapturing(
        [this, autoFocusMode](CaptureDevice& device) {
            // Without an exact or ideal value the mode given at construction is restored.
            const auto mode = autoFocusMode.GetExactIdealOrDefault<AutoFocusMode>(autoFocusMode_);
            const int32_t focusMode = ToFocusMode(mode);
            if (!device.IsFocusModeSupported(focusMode)) {
                TAVRIN_LOG(logger_, Warn) << "Current video capture device [" << device.GetDescription()
                                          << "] does not support auto focus mode [" << mode << "]";
                return MediaStatus::SettingNotSupported;
            }
            device.SetFocusMode(focusMode);
            TAVRIN_LOG(logger_, Debug) << "Set auto focus mode for device [" << device.GetDescription() << "] to ["
                                       << mode << "]";
            return MediaStatus::OK;
        },
        "Auto Focus Mode");
}

// Scores each format by size distance, activates the best, then sets a frame duration that divides
// the wanted one by a whole number. Width must be the longer side.
void AvFoundationVideoSource::SetResolutionAndFrameRateOnDevice(CaptureDevice& device, uint64_t width, uint64_t height,
                                                                double framesPerSecond) const {
    // A local copy that has to live to the end of the method, because best and bestRange point
    // into it.
    const auto formats = device.GetFormats();
    const CaptureDeviceFormat* best = nullptr;
    const FrameRateRange* bestRange = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    const auto difference = [](uint64_t a, uint64_t b) { return static_cast<double>(a > b ? a - b : b - a); };
    for (const auto& format : formats) {
        const uint64_t formatLong = std::max<uint64_t>(format.width, format.height);
        const uint64_t formatShort = std::min<uint64_t>(format.width, format.height);
        // For a wanted 1280x720, a 1920x1080 format scores 640 + 360 = 1000 and a 1280x960 format
        // scores 240, before the weighting below.
        double distance = difference(formatLong, width) + difference(formatShort, height);
        const FrameRateRange* range = nullptr;
        // Looks for the first range that contains the reference duration; range stays null if
        // there is none.
        for (const auto& candidate : format.frameRateRanges) {
            if (MediaTime::Compare(candidate.minFrameDuration, kReferenceFrameDuration) <= 0 &&
                MediaTime::Compare(kReferenceFrameDuration, candidate.maxFrameDuration) <= 0) {
                range = &candidate;
                break;
            }
        }
        if (range != nullptr) {
            distance *= kDistanceWeightWithReferenceRate;
        }
        if (distance < bestDistance) {
            best = &format;
            // Must change together with best, because the durations set at the end have to lie
            // within the chosen format's own range.
            bestRange = range;
            bestDistance = distance;
            continue;
        }
        // On equal distance a later format wins if it has HDR or phase detection where the best
        // lacks it, or if it has both. Between one with HDR alone and one with phase detection
        // alone, the later in the list is taken.
        if (best != nullptr && std::fabs(distance - bestDistance) < kDistanceTieTolerance) {
            const bool hdr = format.videoHdrSupported;
            const bool phaseDetection = format.autoFocusSystem == platform::capture::AutoFocusSystem::PhaseDetection;
            const bool bestPhaseDetection = best->autoFocusSystem == platform::capture::AutoFocusSystem::PhaseDetection;
            if ((hdr && phaseDetection) || (hdr && !best->videoHdrSupported) ||
                (phaseDetection && !bestPhaseDetection)) {
                best = &format;
                bestRange = range;
            }
        }
    }
    // Happens when the camera lists no formats; its configuration then stays untouched.
    if (best == nullptr) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Selected format for capture device [" << device.GetDescription()
                              << "]. Supports HDR=[" << TrueOrFalse(best->videoHdrSupported)
                              << "], has Phase Detect AF=["
                              << TrueOrFalse(best->autoFocusSystem ==
                                             platform::capture::AutoFocusSystem::PhaseDetection)
                              << "]. Full format description: " << best->GetDescription();
    // Has to precede the durations below, because changing the active format resets them on this
    // platform.
    device.SetActiveFormat(*best);
    // No range of this format covers the reference rate, so the platform's own frame durations
    // remain.
    if (bestRange == nullptr) {
        return;
    }
    // A rate below one frame per second has no frame duration: the platform's stays.
    const auto wantedRate = static_cast<int32_t>(std::max(std::min(framesPerSecond, 2147483647.0), 0.0));
    if (wantedRate < 1) {
        return;
    }
    const auto wanted = MediaTime::Make(1, wantedRate);
    // Never shorter than the format allows: 60 frames per second on a range that ends at 1/30
    // second becomes 1/30.
    const auto longest = MediaTime::Maximum(wanted, bestRange->minFrameDuration);
    // The shortest duration the division below may reach. For wanted rates above 30 it is the
    // limit of the range; otherwise it is 1/30, so slow rates are not raised beyond 30.
    const auto bound = MediaTime::Compare(wanted, kReferenceFrameDuration) < 0
                           ? bestRange->minFrameDuration
                           : MediaTime::Maximum(kReferenceFrameDuration, bestRange->minFrameDuration);
    // A positive bound is what ends the loop below: the shrinking candidates must eventually fall
    // under it.
    if (!bound.valid || bound.value <= 0) {
        return;
    }
    MediaTime frameDuration = longest;
    // Divides the starting duration each time, not the last candidate, so every whole divisor is
    // tried. For a wanted rate of 10 it accepts 1/20 and 1/30 and stops at 1/40, leaving 1/30,
    // three camera frames for each wanted one.
    for (int32_t divisor = 2;; ++divisor) {
        const auto candidate = longest.DividedBy(divisor);
        if (!candidate.valid || MediaTime::Compare(candidate, bound) < 0) {
            break;
        }
        frameDuration = candidate;
    }
    TAVRIN_LOG(logger_, Debug) << "Selected frame duration of [" << frameDuration.Seconds() << "] seconds for source ["
                               << device.GetDescription() << "]";
    // The rate chosen here is not written to currentFrameRate_, so the next selection starts again
    // from the wanted rate and not from its multiple.
    device.SetActiveVideoMinFrameDuration(frameDuration);
    device.SetActiveVideoMaxFrameDuration(frameDuration);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
