#include "Media/Video/DrawingPrimitiveFactory.h"

#include "Media/Video/AnimatedDrawingPrimitive.h"
#include "Media/Video/ColorSweepAnimationStrategy.h"
#include "Media/Video/DimensionsMorphAnimationStrategy.h"
#include "Media/Video/PongAnimationStrategy.h"
#include "Media/Video/Rectangle.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<AnimatedDrawingPrimitive> DrawingPrimitiveFactory::CreateMovingRectangle(
    int horizontalVelocity, int verticalVelocity, const pipeline::video::Dimensions& dimensions,
    const pipeline::video::Dimensions& bounds, const RgbColor& fillColor, const Point& initialOffset) const {
    return std::make_shared<AnimatedDrawingPrimitive>(
        std::make_shared<Rectangle>(initialOffset, dimensions, fillColor),
        std::make_shared<PongAnimationStrategy>(bounds, horizontalVelocity, verticalVelocity));
}

std::shared_ptr<AnimatedDrawingPrimitive> DrawingPrimitiveFactory::CreateMovingAndSizeChangingRectangle(
    int horizontalVelocity, int verticalVelocity, const pipeline::video::Dimensions& bounds,
    const pipeline::video::Dimensions& initialDimensions, const pipeline::video::Dimensions& maximumDimensions,
    int widthStep, int heightStep, const RgbColor& fillColor, const Point& initialOffset) const {
    const auto moving = CreateMovingRectangle(horizontalVelocity, verticalVelocity, initialDimensions, bounds,
                                              fillColor, initialOffset);
    return std::make_shared<AnimatedDrawingPrimitive>(
        moving, std::make_shared<DimensionsMorphAnimationStrategy>(initialDimensions, maximumDimensions, widthStep,
                                                                   heightStep));
}

std::shared_ptr<AnimatedDrawingPrimitive> DrawingPrimitiveFactory::CreateColorShiftingRectangle(
    const Point& offset, const pipeline::video::Dimensions& dimensions) const {
    return std::make_shared<AnimatedDrawingPrimitive>(std::make_shared<Rectangle>(offset, dimensions, RgbColor::kBlack),
                                                      std::make_shared<ColorSweepAnimationStrategy>());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
