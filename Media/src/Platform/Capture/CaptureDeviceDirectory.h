#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

class CaptureDevice;

// Linux stand-in for the platform's list of cameras: a back camera (the default, with a torch) and a
// front camera unless a test replaces them. Both offer 640x480, 1280x720 (active) and 1920x1080 at up
// to 30 frames per second and generate their own frames while they capture.
class CaptureDeviceDirectory {
public:
    static constexpr const char* kBackCameraId = "backCamera";
    static constexpr const char* kFrontCameraId = "frontCamera";

    static CaptureDeviceDirectory& Instance();

    CaptureDeviceDirectory(const CaptureDeviceDirectory&) = delete;
    CaptureDeviceDirectory& operator=(const CaptureDeviceDirectory&) = delete;

    // Null when there is no camera.
    std::shared_ptr<CaptureDevice> GetDefaultDevice() const;
    std::vector<std::shared_ptr<CaptureDevice>> GetDevices() const;
    // Null when no camera has that id.
    std::shared_ptr<CaptureDevice> GetDeviceWithUniqueId(const std::string& uniqueId) const;

    // The cameras and which of them is the default (null for none).
    void Replace(std::vector<std::shared_ptr<CaptureDevice>> devices, std::shared_ptr<CaptureDevice> defaultDevice);
    // Back to the two built-in cameras.
    void Reset();

private:
    CaptureDeviceDirectory();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
    std::shared_ptr<CaptureDevice> defaultDevice_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
