#pragma once

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

class CaptureDevice;

// Linux stand-in for the platform's device input: a camera opened for a capture session.
class CaptureDeviceInput {
public:
    // Null, with the reason in error, when the camera is gone, disconnected or held elsewhere.
    static std::shared_ptr<CaptureDeviceInput> Create(const std::shared_ptr<CaptureDevice>& device, std::string* error);

    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

    const std::shared_ptr<CaptureDevice>& GetDevice() const { return device_; }

private:
    const std::shared_ptr<CaptureDevice> device_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
