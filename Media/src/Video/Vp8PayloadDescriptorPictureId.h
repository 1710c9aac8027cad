#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The picture ID of a VP8 payload descriptor; M set: carried as 15 bits in two octets.
struct Vp8PayloadDescriptorPictureId {
    bool m = false;
    uint16_t value = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
