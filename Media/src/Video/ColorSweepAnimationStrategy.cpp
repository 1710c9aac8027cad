#include "Media/Video/ColorSweepAnimationStrategy.h"

#include "Media/Video/IAnimatableDrawingPrimitive.h"

#include <cmath>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr double kRadiansPerFrame = 0.03;

// Truncated toward zero; the values lie in 1..255.
uint8_t Component(double angle) {
    return static_cast<uint8_t>(static_cast<int>(std::sin(angle) * 127 + 128));
}

}  // namespace

void ColorSweepAnimationStrategy::Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const {
    const double angle = frameCounter_ * kRadiansPerFrame;
    primitive->SetFillColor(RgbColor{Component(angle), Component(angle + 2), Component(angle + 4)});
    ++frameCounter_;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
