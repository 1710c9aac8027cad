#include "Media/Video/EncoderType.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, EncoderType type) {
    switch (type) {
        case EncoderType::none:
            return stream << "none";
        case EncoderType::HardwareH264:
            return stream << "HardwareH264";
        case EncoderType::x264:
            return stream << "x264";
        case EncoderType::OpenH264:
            return stream << "OpenH264";
    }
    return stream << "[Unknown tavrin::media::video::EncoderType=" << static_cast<int32_t>(type) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
