#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// frame_crop_*_offset of a sequence parameter set, in the crop units of the standard.
struct FrameCropping {
    uint32_t leftOffset = 0;
    uint32_t rightOffset = 0;
    uint32_t topOffset = 0;
    uint32_t bottomOffset = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
