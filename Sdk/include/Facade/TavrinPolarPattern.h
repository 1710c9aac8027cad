#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// A microphone's polar pattern. Numbered like the core's; crosses only through TavrinPolarPatternConverter.
enum class TavrinPolarPattern : int64_t {
    Automatic = 0,
    Omnidirectional = 1,
    Cardioid = 2,
    Subcardioid = 3,
};

}  // namespace facade
}  // namespace tavrin
