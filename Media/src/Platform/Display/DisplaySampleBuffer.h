#pragma once

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

class DisplayPixelBuffer;

// Linux stand-in for a sample buffer wrapping one picture: its pixel buffer, timing in microseconds
// and the display-immediately attachment of its one sample.
struct DisplaySampleBuffer {
    std::shared_ptr<DisplayPixelBuffer> imageBuffer;
    int64_t presentationTimeMicroseconds = 0;
    int64_t durationMicroseconds = 0;
    bool displayImmediately = false;
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
