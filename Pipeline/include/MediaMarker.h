#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The RTP marker: last packet of a frame.
enum class MediaMarker : uint8_t {
    kNone = 0,
    kLastPacketInFrame = 1,
};

inline std::ostream& operator<<(std::ostream& stream, MediaMarker value) {
    switch (value) {
        case MediaMarker::kNone:
            return stream << "None";
        case MediaMarker::kLastPacketInFrame:
            return stream << "LastPacketInFrame";
    }
    return stream << "[Unknown tavrin::pipeline::MediaMarker=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
