/*
 * Holds the state of one simulated camera as plain values that a test or a capture client sets and
 * reads back. Identity and pixel formats are fixed at construction; everything that can change is
 * guarded by one mutex, taken anew in each call, so a single call is consistent but a sequence of
 * calls is not. The configuration lock is a separate flag that spans calls: a client takes it,
 * changes settings and releases it. The setters store what they get without consulting that flag
 * or the matching support queries.
 */
#include "Platform/Capture/CaptureDevice.h"

#include <algorithm>
#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureDevice::CaptureDevice(std::string uniqueId, std::string localizedName, CaptureDevicePosition position,
                             std::vector<uint32_t> pixelFormats)
    : uniqueId_(std::move(uniqueId)),
      localizedName_(std::move(localizedName)),
      position_(position),
      pixelFormats_(std::move(pixelFormats)) {}

// Needs no mutex, because both strings are const after construction.
std::string CaptureDevice::GetDescription() const {
    return "<CaptureDevice: " + localizedName_ + " [" + uniqueId_ + "]>";
}

bool CaptureDevice::IsConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
}

void CaptureDevice::SetConnected(bool connected) {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = connected;
}

bool CaptureDevice::IsHeldElsewhere() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldElsewhere_;
}

// Affects only later attempts to lock: a configuration lock already taken stays in place when the
// device becomes held elsewhere.
void CaptureDevice::SetHeldElsewhere(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldElsewhere_ = held;
}

// Never waits: it takes the flag or fails at once. The flag has no owner and does not nest, so a
// second call fails even from the thread that holds it. A null error is allowed, and on success
// error is left untouched.
bool CaptureDevice::LockForConfiguration(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (locked_ || heldElsewhere_) {
        if (error != nullptr) {
            *error = "The device is locked by another configuration";
        }
        return false;
    }
    locked_ = true;
    return true;
}

// Clears the flag whoever set it, and does nothing harmful when it was not set. Since mutex_ is
// held only inside each call, the unlock may come from another thread than the lock.
void CaptureDevice::UnlockForConfiguration() {
    std::lock_guard<std::mutex> lock(mutex_);
    locked_ = false;
}

bool CaptureDevice::IsLockedForConfiguration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return locked_;
}

bool CaptureDevice::GeneratesFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generatesFrames_;
}

void CaptureDevice::SetGeneratesFrames(bool generates) {
    std::lock_guard<std::mutex> lock(mutex_);
    generatesFrames_ = generates;
}

MediaTime CaptureDevice::GetActiveVideoMinFrameDuration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeVideoMinFrameDuration_;
}

// Minimum and maximum duration are stored independently and not compared, so a caller that wants a
// fixed rate sets both to the same value. The shortest duration is the highest rate: 1/30 means at
// most 30 frames per second.
void CaptureDevice::SetActiveVideoMinFrameDuration(const MediaTime& duration) {
    std::lock_guard<std::mutex> lock(mutex_);
    activeVideoMinFrameDuration_ = duration;
}

MediaTime CaptureDevice::GetActiveVideoMaxFrameDuration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeVideoMaxFrameDuration_;
}

void CaptureDevice::SetActiveVideoMaxFrameDuration(const MediaTime& duration) {
    std::lock_guard<std::mutex> lock(mutex_);
    activeVideoMaxFrameDuration_ = duration;
}

int32_t CaptureDevice::GetFocusMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return focusMode_;
}

void CaptureDevice::SetFocusMode(int32_t mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    focusMode_ = mode;
}

bool CaptureDevice::IsSmoothAutoFocusEnabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return smoothAutoFocusEnabled_;
}

void CaptureDevice::SetSmoothAutoFocusEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    smoothAutoFocusEnabled_ = enabled;
}

int32_t CaptureDevice::GetExposureMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exposureMode_;
}

void CaptureDevice::SetExposureMode(int32_t mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    exposureMode_ = mode;
}

bool CaptureDevice::GetAutomaticallyEnablesLowLightBoost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lowLightBoost_;
}

void CaptureDevice::SetAutomaticallyEnablesLowLightBoost(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    lowLightBoost_ = enabled;
}

bool CaptureDevice::HasTorch() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hasTorch_;
}

void CaptureDevice::SetHasTorch(bool hasTorch) {
    std::lock_guard<std::mutex> lock(mutex_);
    hasTorch_ = hasTorch;
}

bool CaptureDevice::IsTorchAvailable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return torchAvailable_;
}

void CaptureDevice::SetTorchAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    torchAvailable_ = available;
}

int32_t CaptureDevice::GetTorchMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return torchMode_;
}

void CaptureDevice::SetTorchMode(int32_t mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    torchMode_ = mode;
}

bool CaptureDevice::SupportsVideoOrientation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return supportsVideoOrientation_;
}

void CaptureDevice::SetSupportsVideoOrientation(bool supported) {
    std::lock_guard<std::mutex> lock(mutex_);
    supportsVideoOrientation_ = supported;
}

// Returns a copy, so the caller can go through it without the mutex while another thread replaces
// the list.
std::vector<CaptureDeviceFormat> CaptureDevice::GetFormats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return formats_;
}

// Replaces only the offered list; the active format stays as it was, even when the new list lacks
// it.
void CaptureDevice::SetFormats(std::vector<CaptureDeviceFormat> formats) {
    std::lock_guard<std::mutex> lock(mutex_);
    formats_ = std::move(formats);
}

// Empty until a format has been set for the first time.
boost::optional<CaptureDeviceFormat> CaptureDevice::GetActiveFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeFormat_;
}

void CaptureDevice::SetActiveFormat(const CaptureDeviceFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    activeFormat_ = format;
    // Counts every call, also one that sets the format already active, so a test can tell a
    // repeated set from none.
    ++activeFormatSetCount_;
}

size_t CaptureDevice::GetActiveFormatSetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeFormatSetCount_;
}

bool CaptureDevice::IsFocusModeSupported(int32_t mode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(supportedFocusModes_.begin(), supportedFocusModes_.end(), mode) != supportedFocusModes_.end();
}

void CaptureDevice::SetSupportedFocusModes(std::vector<int32_t> modes) {
    std::lock_guard<std::mutex> lock(mutex_);
    supportedFocusModes_ = std::move(modes);
}

bool CaptureDevice::IsSmoothAutoFocusSupported() const {
    return true;
}

// Accepts 0, 1 and 2; -1 and 3 are refused. The range is fixed, unlike the focus and torch modes,
// which a test can replace, so no mutex is needed.
bool CaptureDevice::IsExposureModeSupported(int32_t mode) const {
    return mode >= 0 && mode <= 2;
}

bool CaptureDevice::IsLowLightBoostSupported() const {
    return true;
}

// Without a torch no mode is supported, not even 0 (off), whatever the mode list holds. Whether
// the torch is available at the moment plays no part. hasTorch_ is read directly because
// HasTorch() would lock mutex_ a second time, and std::mutex is not recursive.
bool CaptureDevice::IsTorchModeSupported(int32_t mode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hasTorch_ &&
           std::find(supportedTorchModes_.begin(), supportedTorchModes_.end(), mode) != supportedTorchModes_.end();
}

void CaptureDevice::SetSupportedTorchModes(std::vector<int32_t> modes) {
    std::lock_guard<std::mutex> lock(mutex_);
    supportedTorchModes_ = std::move(modes);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
