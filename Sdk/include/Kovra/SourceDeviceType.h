#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// What stands behind a source device.
enum class SourceDeviceType : int32_t {
    Null = 0,
    Physical = 1,
    SystemOutput = 2,
    Synthetic = 3,
    Uri = 4,
    MpegTsSocket = 5,
    DeckLink = 6,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const SourceDeviceType& type) {
    switch (type) {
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
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
