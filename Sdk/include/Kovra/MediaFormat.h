#pragma once

#include <cstdint>

namespace tavrin {
namespace kovra {

// The pixel format in which an application reads a frame.
enum class MediaFormat : int32_t {
    I420 = 0,
    NV12 = 1,
    ARGB = 2,
};

}  // namespace kovra
}  // namespace tavrin
