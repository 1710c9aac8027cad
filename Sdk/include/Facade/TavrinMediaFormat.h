#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The pixel format a frame is read in. Numbered like the core's; crosses only through TavrinMediaFormatConverter.
enum class TavrinMediaFormat : int64_t {
    I420 = 0,
    NV12 = 1,
    ARGB = 2,
};

}  // namespace facade
}  // namespace tavrin
