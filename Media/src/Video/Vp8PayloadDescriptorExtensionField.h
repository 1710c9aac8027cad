#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The extension octet of a VP8 payload descriptor: I L T K RSV.
struct Vp8PayloadDescriptorExtensionField {
    uint8_t value = 0;

    bool I() const { return (value & 0x80) != 0; }
    bool L() const { return (value & 0x40) != 0; }
    bool T() const { return (value & 0x20) != 0; }
    bool K() const { return (value & 0x10) != 0; }
    uint8_t Reserved() const { return value & 0x0F; }
    // Either T or K makes the TID/Y/KEYIDX octet present.
    bool HasTidYKeyIdx() const { return (value & 0x30) != 0; }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
