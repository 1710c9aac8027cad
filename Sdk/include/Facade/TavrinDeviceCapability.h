#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A capability of a capture device that a constraint applies to. Numbered like the core's; crosses only through
// TavrinDeviceCapabilityConverter.
enum class TavrinDeviceCapability : int64_t {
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

}  // namespace facade
}  // namespace tavrin
