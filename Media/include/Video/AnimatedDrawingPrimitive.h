#pragma once

#include "Media/Video/IAnimatableDrawingPrimitive.h"
#include "Media/Video/IDrawingPrimitiveAnimationStrategy.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Binds a primitive to a strategy: each draw first animates the primitive, then draws it. Being
// animatable itself, it nests: an outer strategy runs before the inner one.
class AnimatedDrawingPrimitive final : public IAnimatableDrawingPrimitive {
public:
    AnimatedDrawingPrimitive(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive,
                             const std::shared_ptr<IDrawingPrimitiveAnimationStrategy>& strategy)
        : primitive_(primitive), strategy_(strategy) {}

    void DrawIntoYuvSurface(uint8_t* surface, const pipeline::video::Dimensions& surfaceDimensions) const override {
        strategy_->Animate(primitive_);
        primitive_->DrawIntoYuvSurface(surface, surfaceDimensions);
    }

    Point GetOffset() const override { return primitive_->GetOffset(); }
    void SetOffset(const Point& offset) override { primitive_->SetOffset(offset); }
    pipeline::video::Dimensions GetDimensions() const override { return primitive_->GetDimensions(); }
    void SetDimensions(const pipeline::video::Dimensions& dimensions) override {
        primitive_->SetDimensions(dimensions);
    }
    RgbColor GetFillColor() const override { return primitive_->GetFillColor(); }
    void SetFillColor(const RgbColor& fillColor) override { primitive_->SetFillColor(fillColor); }

private:
    const std::shared_ptr<IAnimatableDrawingPrimitive> primitive_;
    const std::shared_ptr<IDrawingPrimitiveAnimationStrategy> strategy_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
