#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Which video render device a renderer prefers. Numbered like the core's; crosses only through
// TavrinVideoRenderDeviceTypeConverter.
enum class TavrinVideoRenderDeviceType : int64_t {
    Automatic = 0,
    OpenGLES = 1,
};

}  // namespace facade
}  // namespace tavrin
