#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Which way a camera faces. Numbered like the core's; crosses only through TavrinFacingModeConverter.
enum class TavrinFacingMode : int64_t {
    Automatic = 0,
    Undefined = 1,
    User = 2,
    Environment = 3,
};

}  // namespace facade
}  // namespace tavrin
