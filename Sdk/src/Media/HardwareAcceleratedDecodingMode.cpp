/*
 * Writes a hardware decoding mode to a stream by its case name.
 */
#include "Sdk/Media/HardwareAcceleratedDecodingMode.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const HardwareAcceleratedDecodingMode& value) {
    switch (value) {
        case HardwareAcceleratedDecodingMode::Automatic:
            return stream << "Automatic";
        case HardwareAcceleratedDecodingMode::On:
            return stream << "On";
        case HardwareAcceleratedDecodingMode::Off:
            return stream << "Off";
    }
    // A number outside the cases, say 7, still gives readable text: [Unknown
    // tavrin::media::HardwareAcceleratedDecodingMode=7].
    return stream << "[Unknown tavrin::media::HardwareAcceleratedDecodingMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
