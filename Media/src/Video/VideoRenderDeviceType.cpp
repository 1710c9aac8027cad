/*
 * Prints a render device type by name; a value that matches neither case leaves the switch and is
 * printed as its number inside a marked text.
 */
#include "Media/Video/VideoRenderDeviceType.h"

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, const VideoRenderDeviceType& value) {
    switch (value) {
        case VideoRenderDeviceType::Automatic:
            return stream << "Automatic";
        case VideoRenderDeviceType::OpenGles:
            return stream << "OpenGLES";
    }
    return stream << "[Unknown tavrin::media::video::VideoRenderDeviceType=" << static_cast<uint32_t>(value) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
