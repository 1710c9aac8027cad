#pragma once

#include "Media/Video/Point.h"
#include "Media/Video/RgbColor.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

class AnimatedDrawingPrimitive;

// Assembles the animated rectangles of test and placeholder frames; holds no state.
class DrawingPrimitiveFactory final {
public:
    // A rectangle bouncing within the bounds. Note: its own size comes before the bounds.
    std::shared_ptr<AnimatedDrawingPrimitive> CreateMovingRectangle(int horizontalVelocity, int verticalVelocity,
                                                                    const pipeline::video::Dimensions& dimensions,
                                                                    const pipeline::video::Dimensions& bounds,
                                                                    const RgbColor& fillColor,
                                                                    const Point& initialOffset) const;

    // A bouncing rectangle that also grows from its initial size to the maximum and back. Note: the
    // bounds come first. Each frame's size change runs before its move.
    std::shared_ptr<AnimatedDrawingPrimitive> CreateMovingAndSizeChangingRectangle(
        int horizontalVelocity, int verticalVelocity, const pipeline::video::Dimensions& bounds,
        const pipeline::video::Dimensions& initialDimensions, const pipeline::video::Dimensions& maximumDimensions,
        int widthStep, int heightStep, const RgbColor& fillColor, const Point& initialOffset) const;

    // A still rectangle sweeping through the colours, starting black.
    std::shared_ptr<AnimatedDrawingPrimitive> CreateColorShiftingRectangle(
        const Point& offset, const pipeline::video::Dimensions& dimensions) const;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
