/*
 * Keeps the process-wide list of simulated cameras and the default among them. The constructor
 * fills it through Reset, which builds the two built-in cameras and hands them to Replace, the one
 * place where the list and the default change. Lookups return shared pointers, so a setting
 * changed on a camera is seen by everyone who holds it, and a camera outlives its removal for as
 * long as someone holds it.
 */
#include "Platform/Capture/CaptureDeviceDirectory.h"

#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/PixelFormatType.h"

#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureDeviceDirectory& CaptureDeviceDirectory::Instance() {
    // Built on the first call; the language makes that initialization thread-safe.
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
    // Every entry is dereferenced, so the list must hold no null pointers. With duplicate ids the
    // first camera wins.
    for (const auto& device : devices_) {
        if (device->GetUniqueId() == uniqueId) {
            return device;
        }
    }
    return nullptr;
}

void CaptureDeviceDirectory::Replace(std::vector<std::shared_ptr<CaptureDevice>> devices,
                                     std::shared_ptr<CaptureDevice> defaultDevice) {
    // Both members change under one lock, so no single lookup sees a half-made change. Whether the
    // default is in the list is not checked.
    std::lock_guard<std::mutex> lock(mutex_);
    devices_ = std::move(devices);
    defaultDevice_ = std::move(defaultDevice);
}

// Makes new camera objects each time, which discards settings changed on the earlier ones. It must
// not hold mutex_ itself, because Replace locks it.
void CaptureDeviceDirectory::Reset() {
    const std::vector<uint32_t> pixelFormats = {
        PixelFormatType::k420YpCbCr8Planar, PixelFormatType::k420YpCbCr8BiPlanarVideoRange,
        PixelFormatType::k420YpCbCr8BiPlanarFullRange, PixelFormatType::k32BGRA};
    const std::vector<FrameRateRange> upTo30 = {FrameRateRange::Make(1, 30)};
    const std::vector<CaptureDeviceFormat> formats = {
        {640, 480, upTo30, false, AutoFocusSystem::ContrastDetection},
        {1280, 720, upTo30, false, AutoFocusSystem::ContrastDetection},
        {1920, 1080, upTo30, true, AutoFocusSystem::PhaseDetection},
    };
    const auto makeCamera = [&](const char* id, const char* name, CaptureDevicePosition position) {
        auto camera = std::make_shared<CaptureDevice>(id, name, position, pixelFormats);
        camera->SetFormats(formats);
        // Index 1 is 1280x720. This call already counts, so a built-in camera starts with a set
        // count of 1.
        camera->SetActiveFormat(formats[1]);
        camera->SetGeneratesFrames(true);
        return camera;
    };
    auto back = makeCamera(kBackCameraId, "Back Camera", CaptureDevicePosition::Back);
    back->SetHasTorch(true);
    auto front = makeCamera(kFrontCameraId, "Front Camera", CaptureDevicePosition::Front);
    Replace({back, front}, back);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
