#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The first packet of a new frame of MediaSsrc passed the receive path.
struct NewFrame {
    uint32_t MediaSsrc = 0;
    uint64_t PacketIdentifier = 0;
};

inline bool operator==(const NewFrame& a, const NewFrame& b) {
    return a.MediaSsrc == b.MediaSsrc && a.PacketIdentifier == b.PacketIdentifier;
}

inline std::ostream& operator<<(std::ostream& stream, const NewFrame& frame) {
    return stream << "NewFrame[MediaSsrc=" << frame.MediaSsrc << ", PacketIdentifier=" << frame.PacketIdentifier << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
