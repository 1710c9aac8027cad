#pragma once

#include "Pipeline/MediaProtocol.h"

#include <cstddef>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
class PixelBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
struct YuvDimensions;
namespace apple {

// Copies between the platform's pixel buffers and frames packed in memory.
class AppleNativeFrameHelper final {
public:
    // Copies every plane of a locked planar pixel buffer into destination, packed as dimensions
    // lays them out; destination holds dimensions' total size. False, with a debug check, when the
    // plane counts differ or a plane cannot be reached.
    static bool TryCopyPlanarPixelBuffer(void* destination, const YuvDimensions& dimensions,
                                         const pipeline::MediaProtocol& protocol,
                                         platform::apple::PixelBuffer& pixelBuffer);

    // Copies rows of a plane between two strides, the smaller stride's worth per row, mirrored left
    // to right in units of pixelSize (1 or 2) when asked. Nothing is written outside the destination
    // rows.
    static void CopyPlane(void* destination, size_t destinationStride, const void* source, size_t sourceOffset,
                          size_t sourceStride, size_t rows, size_t pixelSize, bool mirror);
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
