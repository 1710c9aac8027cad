#pragma once

#include "Media/IRenderDevice.h"

namespace tavrin {
namespace media {
namespace video {

// A render device that shows video.
class IVideoRenderDevice : public IRenderDevice {};

}  // namespace video
}  // namespace media
}  // namespace tavrin
