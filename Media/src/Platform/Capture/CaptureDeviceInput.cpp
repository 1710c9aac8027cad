/*
 * Opens a camera for a session by checking the device first and wrapping it only when every check
 * passes.
 */
#include "Platform/Capture/CaptureDeviceInput.h"

#include "Platform/Capture/CaptureDevice.h"

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::Create(const std::shared_ptr<CaptureDevice>& device,
                                                               std::string* error) {
    const char* reason = nullptr;
    // The null test comes first because the later tests call the device; the first failing test
    // decides the reason.
    if (!device) {
        reason = "No capture device";
    } else if (!device->IsConnected()) {
        reason = "The capture device is not connected";
    } else if (device->IsHeldElsewhere()) {
        reason = "The capture device is in use by another application";
    }
    if (reason != nullptr) {
        // Callers may pass null for error; on success it is left untouched.
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    return std::make_shared<CaptureDeviceInput>(device);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
