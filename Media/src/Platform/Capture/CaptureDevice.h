#pragma once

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
// the pixel formats it can deliver, and the configuration lock.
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

private:
    const std::string uniqueId_;
    const std::string localizedName_;
    const CaptureDevicePosition position_;
    const std::vector<uint32_t> pixelFormats_;
    mutable std::mutex mutex_;
    bool connected_ = true;
    bool heldElsewhere_ = false;
    bool locked_ = false;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
