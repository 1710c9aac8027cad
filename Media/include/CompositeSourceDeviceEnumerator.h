#pragma once

#include "Media/ISourceDeviceEnumerator.h"
#include "Media/MediaSourceType.h"

#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {

class IDeviceIdCompositionStrategy;

// Asks its enumerators in ascending order of their source type value and lists their devices in that
// order, each under the id that the strategy composes from the source type and the device's own id.
class CompositeSourceDeviceEnumerator final : public ISourceDeviceEnumerator {
public:
    using Enumerators = std::map<MediaSourceType, std::shared_ptr<const ISourceDeviceEnumerator>>;

    CompositeSourceDeviceEnumerator(
        const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
        Enumerators enumerators);

    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const override;

    const Enumerators& GetEnumerators() const { return enumerators_; }

private:
    const std::shared_ptr<const IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const Enumerators enumerators_;
};

}  // namespace media
}  // namespace tavrin
