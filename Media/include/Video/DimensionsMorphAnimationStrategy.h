#pragma once

#include "Media/Video/IDrawingPrimitiveAnimationStrategy.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// Grows a primitive by its steps each frame up to the maximum size, then shrinks it to the minimum;
// each axis turns on its own.
class DimensionsMorphAnimationStrategy final : public IDrawingPrimitiveAnimationStrategy {
public:
    DimensionsMorphAnimationStrategy(const pipeline::video::Dimensions& minimumDimensions,
                                     const pipeline::video::Dimensions& maximumDimensions, int32_t widthStep,
                                     int32_t heightStep)
        : minimumDimensions_(minimumDimensions),
          maximumDimensions_(maximumDimensions),
          widthStep_(widthStep),
          heightStep_(heightStep) {}

    void Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const override;

private:
    const pipeline::video::Dimensions minimumDimensions_;
    const pipeline::video::Dimensions maximumDimensions_;
    mutable int32_t widthStep_;
    mutable int32_t heightStep_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
