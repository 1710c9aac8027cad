#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// How a camera uses its flash.
enum class SourceDeviceFlashMode : uint8_t {
    kUndefined = 0,
    kAutomatic = 1,
    kAlwaysOn = 2,
    kAlwaysOff = 3,
};

// The value's name; "[Unknown tavrin::media::SourceDeviceFlashMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const SourceDeviceFlashMode& value);

}  // namespace media
}  // namespace tavrin
