#pragma once

#include "Media/Video/FramePosition.h"
#include "Media/Video/FrameWidth.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// The place and size chosen for one source of a picture-in-picture layout.
struct FrameInsertionInfo {
    FramePosition position;
    FrameWidth width;
};

std::ostream& operator<<(std::ostream& stream, const FrameInsertionInfo& info);

}  // namespace video
}  // namespace media
}  // namespace tavrin
