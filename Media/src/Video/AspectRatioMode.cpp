/*
 * Prints an AspectRatioMode as its name, so that log lines stay readable.
 */
#include "Media/Video/AspectRatioMode.h"

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, const AspectRatioMode& value) {
    switch (value) {
        case AspectRatioMode::Automatic:
            return stream << "Automatic";
        case AspectRatioMode::Fill:
            return stream << "Fill";
        case AspectRatioMode::Letterbox:
            return stream << "Letterbox";
    }
    // Reached for a value that matches no case, such as a number cast to the enum.
    return stream << "[Unknown tavrin::media::video::AspectRatioMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
