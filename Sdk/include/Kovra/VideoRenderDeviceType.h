#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The kind of video render device a renderer prefers.
enum class VideoRenderDeviceType : int32_t {
    Automatic = 0,
    OpenGLES = 1,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const VideoRenderDeviceType& type) {
    switch (type) {
        case VideoRenderDeviceType::Automatic:
            return stream << "Automatic";
        case VideoRenderDeviceType::OpenGLES:
            return stream << "OpenGLES";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
