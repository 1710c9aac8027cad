#include "Media/DeviceIdCompositionStrategy.h"

#include <sstream>

namespace tavrin {
namespace media {

std::string DeviceIdCompositionStrategy::ComposeDeviceId(MediaSourceType sourceType,
                                                         const std::string& deviceId) const {
    std::ostringstream composite;
    composite << sourceType << kSeparator << deviceId;
    return composite.str();
}

MediaSourceType DeviceIdCompositionStrategy::SourceTypeFromCompositeId(const std::string& compositeId) const {
    const auto separator = compositeId.find(kSeparator);
    if (separator == std::string::npos) {
        return MediaSourceType::Null;
    }
    return TryParseMediaSourceType(compositeId.substr(0, separator)).value_or(MediaSourceType::Null);
}

std::string DeviceIdCompositionStrategy::DeviceIdFromCompositeId(const std::string& compositeId) const {
    const auto separator = compositeId.find(kSeparator);
    return separator == std::string::npos ? compositeId : compositeId.substr(separator + 1);
}

}  // namespace media
}  // namespace tavrin
