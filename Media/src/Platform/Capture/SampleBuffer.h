#pragma once

#include "Platform/Capture/MediaTime.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

class PixelBuffer;

// Linux stand-in for the platform's sample buffer of one captured frame.
struct SampleBuffer {
    std::shared_ptr<PixelBuffer> imageBuffer;
    MediaTime presentationTime;
    MediaTime duration;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
