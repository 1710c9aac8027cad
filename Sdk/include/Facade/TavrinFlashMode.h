#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A camera's flash mode. Numbered like the core's; crosses only through TavrinFlashModeConverter.
enum class TavrinFlashMode : int64_t {
    Automatic = 0,
    AlwaysOn = 1,
    AlwaysOff = 2,
};

}  // namespace facade
}  // namespace tavrin
