#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The leading fields of a picture parameter set, all that slice headers need of it.
struct PictureParameterSet {
    uint32_t sequenceParameterSetId = 0;
    uint32_t pictureParameterSetId = 0;
    bool bottomFieldPicOrderInFramePresentFlag = false;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
