#pragma once

#include "Media/Video/IDrawingPrimitive.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace video {

// Draws its primitives in order, so later ones paint over earlier ones.
class CompositeDrawingPrimitive final : public IDrawingPrimitive {
public:
    explicit CompositeDrawingPrimitive(const std::vector<std::shared_ptr<IDrawingPrimitive>>& primitives)
        : primitives_(primitives) {}

    void DrawIntoYuvSurface(uint8_t* surface, const pipeline::video::Dimensions& surfaceDimensions) const override {
        for (const auto& primitive : primitives_) {
            primitive->DrawIntoYuvSurface(surface, surfaceDimensions);
        }
    }

private:
    const std::vector<std::shared_ptr<IDrawingPrimitive>> primitives_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
