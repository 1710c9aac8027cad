#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A camera's focus mode. Numbered like the core's; crosses only through TavrinAutoFocusModeConverter.
enum class TavrinAutoFocusMode : int64_t {
    Automatic = 0,
    Locked = 1,
    AutoThenLocked = 2,
    Continuous = 3,
};

}  // namespace facade
}  // namespace tavrin
