#pragma once

#include "Media/Video/IDrawingPrimitiveAnimationStrategy.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// Moves a primitive by its velocity each frame and bounces it off the edges of its bounds.
class PongAnimationStrategy final : public IDrawingPrimitiveAnimationStrategy {
public:
    PongAnimationStrategy(const pipeline::video::Dimensions& bounds, int32_t horizontalVelocity,
                          int32_t verticalVelocity)
        : bounds_(bounds), horizontalVelocity_(horizontalVelocity), verticalVelocity_(verticalVelocity) {}

    void Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const override;

private:
    const pipeline::video::Dimensions bounds_;
    mutable int32_t horizontalVelocity_;
    mutable int32_t verticalVelocity_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
