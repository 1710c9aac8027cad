#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// A constrainable setting of a capture device.
enum class SourceDeviceCapability : int32_t {
    kWidth = 0,
    kHeight = 1,
    kFrameRate = 2,
    kFacingMode = 3,
    kFlashMode = 4,
    kDeviceId = 5,
    kLocation = 6,
    kPolarPattern = 7,
    kAudioEchoCancelationMode = 8,
    kVideoSourceRotationMode = 9,
    kVideoSourceAutoFocusMode = 10,
    kAudioChannels = 11,
};

// The value's name; "[Unknown tavrin::media::SourceDeviceCapability=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const SourceDeviceCapability& value);

}  // namespace media
}  // namespace tavrin
