/*
 * Joins a media source type and a device id into one string and takes it apart again at the first
 * separator. The device id may therefore contain the separator, but the type's text must not.
 * Without a separator the whole string is the device id and the type is Null, as it is for text
 * that does not parse.
 */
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

std::pair<std::string, std::string> DeviceIdCompositionStrategy::SplitId(const std::string& compositeId) {
    const auto separator = compositeId.find(kSeparator);
    if (separator == std::string::npos) {
        return {std::string(), compositeId};
    }
    // Skips one character, so kSeparator must be exactly one character long.
    return {compositeId.substr(0, separator), compositeId.substr(separator + 1)};
}

MediaSourceType DeviceIdCompositionStrategy::SourceTypeFromCompositeId(const std::string& compositeId) const {
    const auto type = SplitId(compositeId).first;
    if (type.empty()) {
        return MediaSourceType::Null;
    }
    return TryParseMediaSourceType(type).value_or(MediaSourceType::Null);
}

std::string DeviceIdCompositionStrategy::DeviceIdFromCompositeId(const std::string& compositeId) const {
    return SplitId(compositeId).second;
}

}  // namespace media
}  // namespace tavrin
