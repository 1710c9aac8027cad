/*
 * Gives a payload mark a one-byte value and a readable name for streams.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// Segment, pre-roll and post-roll marks; single bits.
enum class ExtendedMediaMarker : uint8_t {
    kNone = 0,
    kLastPacketInSegment = 1,
    kPreRoll = 2,
    kPostRoll = 4,
};

inline std::ostream& operator<<(std::ostream& stream, ExtendedMediaMarker value) {
    switch (value) {
        case ExtendedMediaMarker::kNone:
            return stream << "None";
        case ExtendedMediaMarker::kLastPacketInSegment:
            return stream << "LastPacketInSegment";
        case ExtendedMediaMarker::kPreRoll:
            return stream << "PreRoll";
        case ExtendedMediaMarker::kPostRoll:
            return stream << "PostRoll";
    }
    // Reached by values without a name, such as 3 from 1 and 2 combined, which prints as 3. The
    // cast is needed because a uint8_t would be streamed as a character.
    return stream << "[Unknown tavrin::pipeline::ExtendedMediaMarker=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
