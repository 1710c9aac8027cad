#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// Which video render device the builder makes: its own choice, or the OpenGL ES device.
enum class VideoRenderDeviceType : uint32_t {
    Automatic = 0,
    OpenGles = 1,
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
