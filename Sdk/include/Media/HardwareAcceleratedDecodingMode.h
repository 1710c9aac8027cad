#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// Whether video is decoded in hardware.
enum class HardwareAcceleratedDecodingMode : int32_t {
    Automatic = 0,
    On = 1,
    Off = 2,
};

// The value's name; "[Unknown tavrin::media::HardwareAcceleratedDecodingMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const HardwareAcceleratedDecodingMode& value);

}  // namespace media
}  // namespace tavrin
