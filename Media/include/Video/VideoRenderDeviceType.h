#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// Which video render device the builder makes: its own choice, or the OpenGL ES device.
enum class VideoRenderDeviceType : uint32_t {
    Automatic = 0,
    OpenGles = 1,
};

// "Automatic", "OpenGLES", or "[Unknown tavrin::media::video::VideoRenderDeviceType=<n>]".
std::ostream& operator<<(std::ostream& stream, const VideoRenderDeviceType& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
