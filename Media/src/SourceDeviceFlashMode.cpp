#include "Media/SourceDeviceFlashMode.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const SourceDeviceFlashMode& value) {
    switch (value) {
        case SourceDeviceFlashMode::kUndefined:
            return stream << "undefined";
        case SourceDeviceFlashMode::kAutomatic:
            return stream << "automatic";
        case SourceDeviceFlashMode::kAlwaysOn:
            return stream << "always-on";
        case SourceDeviceFlashMode::kAlwaysOff:
            return stream << "always-off";
    }
    return stream << "[Unknown tavrin::media::SourceDeviceFlashMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
