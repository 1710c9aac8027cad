#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The first octet of a VP8 payload descriptor: X R N S R PID.
struct Vp8PayloadDescriptorHead {
    uint8_t value = 0;

    bool X() const { return (value & 0x80) != 0; }
    bool R2() const { return (value & 0x40) != 0; }
    bool N() const { return (value & 0x20) != 0; }
    bool S() const { return (value & 0x10) != 0; }
    bool R1() const { return (value & 0x08) != 0; }
    uint8_t PartitionId() const { return value & 0x07; }
    // S set on partition 0: the first packet of a frame.
    bool IsStartOfFrame() const { return (value & 0x17) == 0x10; }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
