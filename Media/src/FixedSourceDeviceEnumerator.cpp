#include "Media/FixedSourceDeviceEnumerator.h"

#include "Media/ISourceDeviceInfo.h"

#include <utility>

namespace tavrin {
namespace media {

FixedSourceDeviceEnumerator::FixedSourceDeviceEnumerator(std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices)
    : devices_(std::move(devices)) {}

std::vector<std::shared_ptr<const ISourceDeviceInfo>> FixedSourceDeviceEnumerator::EnumerateSourceDevices(
    pipeline::MediaType mediaType) const {
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices;
    for (const auto& device : devices_) {
        if (device->GetMediaType() == mediaType) {
            devices.push_back(device);
        }
    }
    return devices;
}

}  // namespace media
}  // namespace tavrin
