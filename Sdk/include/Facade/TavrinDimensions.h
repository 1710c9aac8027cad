#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The size of a rendered video, in pixels.
struct TavrinDimensions {
    uint64_t width = 0;
    uint64_t height = 0;
};

}  // namespace facade
}  // namespace tavrin
