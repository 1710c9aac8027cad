#include "Platform/Capture/CaptureDevice.h"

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

void CaptureDevice::SetHeldElsewhere(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldElsewhere_ = held;
}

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

void CaptureDevice::UnlockForConfiguration() {
    std::lock_guard<std::mutex> lock(mutex_);
    locked_ = false;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
