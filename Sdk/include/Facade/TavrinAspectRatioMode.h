#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// How video fits its display. Numbered like the core's; crosses only through TavrinAspectRatioModeConverter.
enum class TavrinAspectRatioMode : int64_t {
    Automatic = 0,
    Fill = 1,
    Letterbox = 2,
};

}  // namespace facade
}  // namespace tavrin
