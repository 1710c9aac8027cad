#pragma once

#include "Media/Video/AbsoluteOffset.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace video {

// One foreground frame of a composition: the size it is drawn at and its top-left corner in the
// background, in luma pixels.
struct InsertionInfo {
    std::shared_ptr<pipeline::Payload> payload;
    pipeline::video::Dimensions dimensions;
    AbsoluteOffset position;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
