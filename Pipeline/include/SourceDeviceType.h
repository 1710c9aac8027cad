/*
 * Classifies source devices by what supplies their media and gives each kind a short lower-case
 * text for streams. The type occupies one byte, which matters when an unlisted value is printed.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// What stands behind a source device.
enum class SourceDeviceType : uint8_t {
    kUndefined = 0,
    kNull = 1,
    kPhysical = 2,
    kSystemOutput = 3,
    kSynthetic = 4,
    kUri = 5,
    kMpegTsSocket = 6,
    kDeckLink = 7,
};

inline std::ostream& operator<<(std::ostream& stream, const SourceDeviceType& value) {
    switch (value) {
        case SourceDeviceType::kUndefined:
            return stream << "undefined";
        case SourceDeviceType::kNull:
            return stream << "null";
        case SourceDeviceType::kPhysical:
            return stream << "physical";
        case SourceDeviceType::kSystemOutput:
            return stream << "system-output";
        case SourceDeviceType::kSynthetic:
            return stream << "synthetic";
        case SourceDeviceType::kUri:
            return stream << "uri";
        case SourceDeviceType::kMpegTsSocket:
            return stream << "mpegts-socket";
        case SourceDeviceType::kDeckLink:
            return stream << "decklink";
    }
    // The widening cast is needed because the underlying type is uint8_t, which streams write as a
    // character: 65 would come out as the letter A instead of the number.
    return stream << "[Unknown tavrin::pipeline::SourceDeviceType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
