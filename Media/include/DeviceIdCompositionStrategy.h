#pragma once

#include "Media/IDeviceIdCompositionStrategy.h"

#include <string>
#include <utility>

namespace tavrin {
namespace media {

// "<type name>#<device id>". A composite id is split at its first separator; without one the type
// part is empty and the whole text is the device id. An empty or unknown type part is Null.
class DeviceIdCompositionStrategy final : public IDeviceIdCompositionStrategy {
public:
    static constexpr char kSeparator = '#';

    std::string ComposeDeviceId(MediaSourceType sourceType, const std::string& deviceId) const override;
    MediaSourceType SourceTypeFromCompositeId(const std::string& compositeId) const override;
    std::string DeviceIdFromCompositeId(const std::string& compositeId) const override;

    // The type part and the device id of a composite id.
    static std::pair<std::string, std::string> SplitId(const std::string& compositeId);
};

}  // namespace media
}  // namespace tavrin
