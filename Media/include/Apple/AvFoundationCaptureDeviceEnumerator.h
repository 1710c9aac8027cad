#pragma once

#include "Media/ISourceDeviceEnumerator.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {
class CaptureDevice;
}  // namespace capture
}  // namespace platform

namespace apple {

// Lists the platform's cameras as video source devices: the default camera first, then the others
// in the platform's order, each once.
class AvFoundationCaptureDeviceEnumerator : public ISourceDeviceEnumerator {
public:
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const override;

    // The description of one camera: its name and unique id, a physical device facing the way the
    // camera's position says.
    std::shared_ptr<const ISourceDeviceInfo> FromCaptureDevice(
        pipeline::MediaType mediaType, const std::shared_ptr<platform::capture::CaptureDevice>& device) const;
};

}  // namespace apple
}  // namespace media
}  // namespace tavrin
