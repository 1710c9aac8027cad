#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// A setting of a capture device that constraints apply to.
enum class DeviceCapability : int32_t {
    Width = 0,
    Height = 1,
    FrameRate = 2,
    FacingMode = 3,
    FlashMode = 4,
    DeviceId = 5,
    Location = 6,
    PolarPattern = 7,
    AudioEchoCancelationMode = 8,
    VideoSourceRotationMode = 9,
    AutoFocusMode = 10,
    AudioChannelLayout = 11,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const DeviceCapability& capability) {
    switch (capability) {
        case DeviceCapability::Width:
            return stream << "Width";
        case DeviceCapability::Height:
            return stream << "Height";
        case DeviceCapability::FrameRate:
            return stream << "FrameRate";
        case DeviceCapability::FacingMode:
            return stream << "FacingMode";
        case DeviceCapability::FlashMode:
            return stream << "FlashMode";
        case DeviceCapability::DeviceId:
            return stream << "DeviceId";
        case DeviceCapability::Location:
            return stream << "Location";
        case DeviceCapability::PolarPattern:
            return stream << "PolarPattern";
        case DeviceCapability::AudioEchoCancelationMode:
            return stream << "AudioEchoCancelationMode";
        case DeviceCapability::VideoSourceRotationMode:
            return stream << "VideoSourceRotationMode";
        case DeviceCapability::AutoFocusMode:
            return stream << "AutoFocusMode";
        case DeviceCapability::AudioChannelLayout:
            return stream << "AudioChannelLayout";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
