#pragma once

#include "Media/Video/IDrawingPrimitiveAnimationStrategy.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// Sweeps a primitive's fill colour through three phase-shifted sines, one step per frame.
class ColorSweepAnimationStrategy final : public IDrawingPrimitiveAnimationStrategy {
public:
    void Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const override;

private:
    mutable uint32_t frameCounter_ = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
