/*
 * Labels why a playout delay offset was proposed or applied, and turns each label into text when
 * it is written to a stream.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace playoutdelay {

// The reason for a proposed or applied playout delay offset.
enum class PlayoutDelayOffsetSource : int32_t {
    None = 0,
    PreStart = 1,
    LowOnTimePercentage = 2,
    HighOnTimePercentage = 3,
    MaximumOffsetLimit = 4,
    StrictMode = 5,
    Override = 6,
};

inline std::ostream& operator<<(std::ostream& stream, PlayoutDelayOffsetSource source) {
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator added without its text here.
    switch (source) {
        case PlayoutDelayOffsetSource::None:
            return stream << "None";
        case PlayoutDelayOffsetSource::PreStart:
            return stream << "PreStart";
        case PlayoutDelayOffsetSource::LowOnTimePercentage:
            return stream << "LowOnTimePercentage";
        case PlayoutDelayOffsetSource::HighOnTimePercentage:
            return stream << "HighOnTimePercentage";
        case PlayoutDelayOffsetSource::MaximumOffsetLimit:
            return stream << "MaximumOffsetLimit";
        case PlayoutDelayOffsetSource::StrictMode:
            return stream << "StrictMode";
        case PlayoutDelayOffsetSource::Override:
            return stream << "Override";
    }
    // Reached only by a value outside the enumerators: 9 ends in "PlayoutDelayOffsetSource=9]".
    // The cast is needed because streaming the enum itself would call this operator again without
    // end.
    return stream << "[Unknown tavrin::media::playoutdelay::PlayoutDelayOffsetSource=" << static_cast<int32_t>(source)
                  << "]";
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
