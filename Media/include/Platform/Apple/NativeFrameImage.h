#pragma once

#include "Media/NativeFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// The picture of a native frame of this platform, copied out of its sample buffer the way an
// application reads a sample buffer's image: each plane's rows without their padding, and the
// sample's presentation time.
struct NativeFrameImage {
    // The pixel buffer's four-character code: 'y420' (I420) or '420v' / '420f' (NV12).
    uint32_t pixelFormat = 0;
    size_t width = 0;
    size_t height = 0;
    struct Plane {
        size_t bytesPerRow = 0;
        size_t rows = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<Plane> planes;
    // Absent (false) when the sample carries no valid presentation time.
    bool hasPresentationTime = false;
    int64_t presentationTimeMicroseconds = 0;

    // False, leaving `image` as it was, when the frame holds no planar picture or it cannot be locked.
    static bool TryRead(NativeFrame* frame, NativeFrameImage* image);
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
