#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

// How one Opus frame is decoded: from its packet, from the in-band FEC data of the packet after it,
// or concealed without data.
enum class OpusErrorCorrectionMode : int {
    NoErrorCorrection = 1,
    ForwardErrorCorrection = 2,
    PacketLossCompensation = 3,
};

inline std::ostream& operator<<(std::ostream& stream, OpusErrorCorrectionMode mode) {
    switch (mode) {
        case OpusErrorCorrectionMode::NoErrorCorrection:
            return stream << "NoErrorCorrection";
        case OpusErrorCorrectionMode::ForwardErrorCorrection:
            return stream << "ForwardErrorCorrection";
        case OpusErrorCorrectionMode::PacketLossCompensation:
            return stream << "PacketLossCompensation";
    }
    return stream << "[Unknown tavrin::media::audio::OpusErrorCorrectionMode=" << static_cast<int>(mode) << "]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
