#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Whether a renderer decodes in hardware. Numbered like the core's; crosses only through
// TavrinHardwareAcceleratedDecodingModeConverter.
enum class TavrinHardwareAcceleratedDecodingMode : int64_t {
    Automatic = 0,
    On = 1,
    Off = 2,
};

}  // namespace facade
}  // namespace tavrin
