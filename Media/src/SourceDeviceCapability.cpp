#include "Media/SourceDeviceCapability.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const SourceDeviceCapability& value) {
    switch (value) {
        case SourceDeviceCapability::kWidth:
            return stream << "width";
        case SourceDeviceCapability::kHeight:
            return stream << "height";
        case SourceDeviceCapability::kFrameRate:
            return stream << "frame rate";
        case SourceDeviceCapability::kFacingMode:
            return stream << "facing mode";
        case SourceDeviceCapability::kFlashMode:
            return stream << "flash mode";
        case SourceDeviceCapability::kDeviceId:
            return stream << "device id";
        case SourceDeviceCapability::kLocation:
            return stream << "location";
        case SourceDeviceCapability::kPolarPattern:
            return stream << "polar pattern";
        case SourceDeviceCapability::kAudioEchoCancelationMode:
            return stream << "audio echo cancelation mode";
        case SourceDeviceCapability::kVideoSourceRotationMode:
            return stream << "video source rotation mode";
        case SourceDeviceCapability::kVideoSourceAutoFocusMode:
            return stream << "video source auto focus mode";
        case SourceDeviceCapability::kAudioChannels:
            return stream << "audio channels";
    }
    return stream << "[Unknown tavrin::media::SourceDeviceCapability=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
