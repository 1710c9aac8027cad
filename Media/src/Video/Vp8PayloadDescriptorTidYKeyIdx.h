#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The TID/Y/KEYIDX octet of a VP8 payload descriptor, kept whole.
struct Vp8PayloadDescriptorTidYKeyIdx {
    uint8_t value = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
