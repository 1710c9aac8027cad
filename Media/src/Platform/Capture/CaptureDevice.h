#pragma once

#include "Platform/Capture/CaptureDeviceFormat.h"
#include "Platform/Capture/MediaTime.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Where a camera looks; the numbers are the platform's.
enum class CaptureDevicePosition : int32_t { Unspecified = 0, Back = 1, Front = 2 };

// Linux stand-in for one camera of the platform: identity, connection, use by another application,
// the pixel formats and capture formats it offers, the configuration lock, and the settings a
// configuration changes (active format, frame durations, focus, exposure, low-light boost, torch).
// Focus, exposure and torch modes are the platform's numbers: focus 0 locked, 1 auto once,
// 2 continuous; exposure 2 continuous; torch 0 off, 1 on, 2 auto.
class CaptureDevice {
public:
    CaptureDevice(std::string uniqueId, std::string localizedName, CaptureDevicePosition position,
                  std::vector<uint32_t> pixelFormats);

    const std::string& GetUniqueId() const { return uniqueId_; }
    const std::string& GetLocalizedName() const { return localizedName_; }
    CaptureDevicePosition GetPosition() const { return position_; }
    const std::vector<uint32_t>& GetAvailablePixelFormats() const { return pixelFormats_; }
    // "<CaptureDevice: name [uniqueId]>".
    std::string GetDescription() const;

    bool IsConnected() const;
    void SetConnected(bool connected);
    // A device held by another application cannot be opened for input.
    bool IsHeldElsewhere() const;
    void SetHeldElsewhere(bool held);

    // False, with the reason in error, when another configuration holds the lock.
    bool LockForConfiguration(std::string* error);
    void UnlockForConfiguration();
    bool IsLockedForConfiguration() const;

    // A camera that generates frames by itself delivers them while its session runs, at its frame
    // duration; otherwise a test captures each frame.
    bool GeneratesFrames() const;
    void SetGeneratesFrames(bool generates);

    std::vector<CaptureDeviceFormat> GetFormats() const;
    void SetFormats(std::vector<CaptureDeviceFormat> formats);
    boost::optional<CaptureDeviceFormat> GetActiveFormat() const;
    void SetActiveFormat(const CaptureDeviceFormat& format);
    size_t GetActiveFormatSetCount() const;
    MediaTime GetActiveVideoMinFrameDuration() const;
    void SetActiveVideoMinFrameDuration(const MediaTime& duration);
    MediaTime GetActiveVideoMaxFrameDuration() const;
    void SetActiveVideoMaxFrameDuration(const MediaTime& duration);

    bool IsFocusModeSupported(int32_t mode) const;
    void SetSupportedFocusModes(std::vector<int32_t> modes);
    // -1 until set.
    int32_t GetFocusMode() const;
    void SetFocusMode(int32_t mode);
    bool IsSmoothAutoFocusSupported() const;
    bool IsSmoothAutoFocusEnabled() const;
    void SetSmoothAutoFocusEnabled(bool enabled);
    bool IsExposureModeSupported(int32_t mode) const;
    int32_t GetExposureMode() const;
    void SetExposureMode(int32_t mode);
    bool IsLowLightBoostSupported() const;
    bool GetAutomaticallyEnablesLowLightBoost() const;
    void SetAutomaticallyEnablesLowLightBoost(bool enabled);

    bool HasTorch() const;
    void SetHasTorch(bool hasTorch);
    bool IsTorchModeSupported(int32_t mode) const;
    void SetSupportedTorchModes(std::vector<int32_t> modes);
    // False while the torch cannot be lit, for instance when it overheats.
    bool IsTorchAvailable() const;
    void SetTorchAvailable(bool available);
    int32_t GetTorchMode() const;
    void SetTorchMode(int32_t mode);

    // Whether the connections of this camera can rotate the video.
    bool SupportsVideoOrientation() const;
    void SetSupportsVideoOrientation(bool supported);

private:
    const std::string uniqueId_;
    const std::string localizedName_;
    const CaptureDevicePosition position_;
    const std::vector<uint32_t> pixelFormats_;
    mutable std::mutex mutex_;
    bool connected_ = true;
    bool heldElsewhere_ = false;
    bool locked_ = false;
    bool generatesFrames_ = false;
    std::vector<CaptureDeviceFormat> formats_;
    boost::optional<CaptureDeviceFormat> activeFormat_;
    size_t activeFormatSetCount_ = 0;
    MediaTime activeVideoMinFrameDuration_ = MediaTime::Make(1, 30);
    MediaTime activeVideoMaxFrameDuration_ = MediaTime::Make(1, 30);
    std::vector<int32_t> supportedFocusModes_{0, 1, 2};
    int32_t focusMode_ = -1;
    bool smoothAutoFocusEnabled_ = false;
    int32_t exposureMode_ = 0;
    bool lowLightBoost_ = false;
    bool hasTorch_ = false;
    std::vector<int32_t> supportedTorchModes_{0, 1, 2};
    bool torchAvailable_ = true;
    int32_t torchMode_ = 0;
    bool supportsVideoOrientation_ = true;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
