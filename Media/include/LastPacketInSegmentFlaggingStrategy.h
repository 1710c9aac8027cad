#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// How the last payload read from a file is told apart: by whether another file follows
// (Automatic), or by the flag the file was queued with (Manual).
enum class LastPacketInSegmentFlaggingStrategy : int32_t {
    kAutomatic = 0,
    kManual = 1,
};

inline std::ostream& operator<<(std::ostream& stream, LastPacketInSegmentFlaggingStrategy value) {
    switch (value) {
        case LastPacketInSegmentFlaggingStrategy::kAutomatic:
            return stream << "Automatic";
        case LastPacketInSegmentFlaggingStrategy::kManual:
            return stream << "Manual";
    }
    return stream << "[Unknown tavrin::media::LastPacketInSegmentFlaggingStrategy=" << static_cast<int64_t>(value)
                  << "]";
}

}  // namespace media
}  // namespace tavrin
