/*
 * Ties each reason for a layer change to a fixed name that can be written to a stream.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// Why a selection changed a layer.
enum class ContextChangedReason : uint8_t {
    // The reason a StreamContextSelection starts with, before any layer change has been found.
    kNone = 0,
    kTargetBitRateChanged = 1,
    kStreamFailed = 2,
    kPreviouslyFailedStreamRecovered = 3,
};

inline std::ostream& operator<<(std::ostream& stream, ContextChangedReason value) {
    switch (value) {
        case ContextChangedReason::kNone:
            return stream << "None";
        case ContextChangedReason::kTargetBitRateChanged:
            return stream << "TargetBitRateChanged";
        case ContextChangedReason::kStreamFailed:
            return stream << "StreamFailed";
        case ContextChangedReason::kPreviouslyFailedStreamRecovered:
            return stream << "PreviouslyFailedStreamRecovered";
    }
    // Reached only by a value outside the enumeration. The cast matters: a uint8_t would be
    // streamed as a character, not as a number.
    return stream << "[Unknown tavrin::media::stream::switching::abr::ContextChangedReason="
                  << static_cast<uint32_t>(value) << "]";
}

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
