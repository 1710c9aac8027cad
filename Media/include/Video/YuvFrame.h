#pragma once

#include "Media/Video/YuvDimensions.h"
#include "Pipeline/MediaProtocol.h"

#include <cstddef>

namespace tavrin {
namespace media {
namespace video {

// Layout of uncompressed frames: planes, rows, bytes per sample and where a pixel lies. Stateless;
// every failure throws TavrinException.
class YuvFrame final {
public:
    YuvFrame() = delete;

    // I420 and YV12 (three planes), NV12 and NV21 (luma and one interleaved chroma plane); chroma
    // sizes are rounded up for odd widths and heights.
    static YuvDimensions CalculateYuv420PlaneDimensions(const pipeline::MediaProtocol& protocol, size_t width,
                                                        size_t height);

    static size_t GetPlaneWidth(size_t plane, const YuvDimensions& dimensions);
    static size_t GetPlaneHeight(size_t plane, const YuvDimensions& dimensions);
    static size_t GetPlaneRowStride(size_t plane, const YuvDimensions& dimensions);

    // Bytes per pixel of a packed format.
    static size_t GetPixelSizeInBytes(const pipeline::MediaProtocol& protocol);
    // Bytes per sample position of one plane of a planar format.
    static size_t GetPixelSizeInBytes(const pipeline::MediaProtocol& protocol, size_t plane);
    static size_t GetNumberOfPlanes(const pipeline::MediaProtocol& protocol);

    // The byte of `plane` for the pixel at luma column x, row y of the frame starting at `frame`.
    // Three-plane chroma halves the offsets rounding up; the interleaved chroma plane of a two-plane
    // layout gives the first byte of the sample pair covering the pixel. Reads nothing.
    static const void* GetPlaneAddressWithOffset(size_t plane, const void* frame, const YuvDimensions& dimensions,
                                                 size_t x, size_t y);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
