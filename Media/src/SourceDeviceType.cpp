#include "Media/SourceDeviceType.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const SourceDeviceType& value) {
    switch (value) {
        case SourceDeviceType::Null:
            return stream << "Null";
        case SourceDeviceType::Physical:
            return stream << "Physical";
        case SourceDeviceType::SystemOutput:
            return stream << "SystemOutput";
        case SourceDeviceType::Synthetic:
            return stream << "Synthetic";
        case SourceDeviceType::Uri:
            return stream << "Uri";
        case SourceDeviceType::MpegTsSocket:
            return stream << "MpegTsSocket";
        case SourceDeviceType::DeckLink:
            return stream << "DeckLink";
    }
    return stream << "[Unknown tavrin::media::SourceDeviceType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
