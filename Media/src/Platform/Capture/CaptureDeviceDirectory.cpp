#include "Platform/Capture/CaptureDeviceDirectory.h"

#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/PixelFormatType.h"

#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureDeviceDirectory& CaptureDeviceDirectory::Instance() {
    static CaptureDeviceDirectory directory;
    return directory;
}

CaptureDeviceDirectory::CaptureDeviceDirectory() {
    Reset();
}

std::shared_ptr<CaptureDevice> CaptureDeviceDirectory::GetDefaultDevice() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultDevice_;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDeviceDirectory::GetDevices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

std::shared_ptr<CaptureDevice> CaptureDeviceDirectory::GetDeviceWithUniqueId(const std::string& uniqueId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& device : devices_) {
        if (device->GetUniqueId() == uniqueId) {
            return device;
        }
    }
    return nullptr;
}

void CaptureDeviceDirectory::Replace(std::vector<std::shared_ptr<CaptureDevice>> devices,
                                     std::shared_ptr<CaptureDevice> defaultDevice) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_ = std::move(devices);
    defaultDevice_ = std::move(defaultDevice);
}

void CaptureDeviceDirectory::Reset() {
    const std::vector<uint32_t> formats = {PixelFormatType::k420YpCbCr8Planar,
                                           PixelFormatType::k420YpCbCr8BiPlanarVideoRange,
                                           PixelFormatType::k420YpCbCr8BiPlanarFullRange, PixelFormatType::k32BGRA};
    auto back =
        std::make_shared<CaptureDevice>("com.example.camera.back", "Back Camera", CaptureDevicePosition::Back, formats);
    auto front = std::make_shared<CaptureDevice>("com.example.camera.front", "Front Camera",
                                                 CaptureDevicePosition::Front, formats);
    Replace({back, front}, back);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
