/*
 * Merges the devices of several enumerators into one list. Each call queries the enumerators
 * afresh, in the order of their container, and nothing is cached.
 */
#include "Media/CompositeSourceDeviceEnumerator.h"

#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"

#include <utility>

namespace tavrin {
namespace media {

CompositeSourceDeviceEnumerator::CompositeSourceDeviceEnumerator(
    const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy, Enumerators enumerators)
    : deviceIdCompositionStrategy_(deviceIdCompositionStrategy), enumerators_(std::move(enumerators)) {}

std::vector<std::shared_ptr<const ISourceDeviceInfo>> CompositeSourceDeviceEnumerator::EnumerateSourceDevices(
    pipeline::MediaType mediaType) const {
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices;
    for (const auto& [sourceType, enumerator] : enumerators_) {
        for (const auto& device : enumerator->EnumerateSourceDevices(mediaType)) {
            // The device is copied with a composed id in place of its own, because enumerators for
            // different source types may use the same raw id. The original stays unchanged.
            devices.push_back(std::make_shared<const SourceDeviceInfo>(
                *device, deviceIdCompositionStrategy_->ComposeDeviceId(sourceType, device->GetId())));
        }
    }
    return devices;
}

}  // namespace media
}  // namespace tavrin
