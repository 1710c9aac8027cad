#pragma once

#include "Media/Video/AbsoluteOffset.h"
#include "Media/Video/YuvData.h"

#include <cstddef>

namespace tavrin {
namespace media {
namespace video {

// Scaling of I420 frames and copying one plane of a frame into a larger one.
class YuvUtilities final {
public:
    YuvUtilities() = delete;

    // Bilinear scaling of the source picture into the destination picture; false unless both are
    // I420 and libyuv succeeds. Allocates nothing.
    static bool TryScaleYuvFrame(const YuvData& source, const YuvData& destination);
    // Copies the visible part of one plane of the source into the destination with the source's
    // top-left corner at offset (luma pixels), clipped to the destination plane.
    // Bilinear scaling of the source picture straight into the rectangle of the given size at offset
    // (luma pixels) of the destination, which must lie wholly inside it, chroma included; false
    // otherwise, or unless both are I420 and libyuv succeeds. Writes what scaling into a frame of that
    // size and inserting its three planes at offset would write. Allocates nothing.
    // Whether a picture of the given size at offset lies wholly inside the destination, chroma included.
    static bool FitsWhollyInside(const YuvData& destination, const pipeline::video::Dimensions& size,
                                 const AbsoluteOffset& offset);
    static bool TryScaleYuvFrameIntoRegion(const YuvData& source, const YuvData& destination,
                                           const pipeline::video::Dimensions& size, const AbsoluteOffset& offset);
    static void InsertYuvPlane(const YuvData& source, const YuvData& destination, const AbsoluteOffset& offset,
                               size_t plane);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
