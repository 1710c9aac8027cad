#pragma once

#include "Media/MediaSourceType.h"

#include <string>

namespace tavrin {
namespace media {

// Qualifies a device's own id with its source type, and splits such a composite id again.
class IDeviceIdCompositionStrategy {
public:
    virtual ~IDeviceIdCompositionStrategy() = default;

    virtual std::string ComposeDeviceId(MediaSourceType sourceType, const std::string& deviceId) const = 0;
    virtual MediaSourceType SourceTypeFromCompositeId(const std::string& compositeId) const = 0;
    virtual std::string DeviceIdFromCompositeId(const std::string& compositeId) const = 0;
};

}  // namespace media
}  // namespace tavrin
