#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace video {

class IAnimatableDrawingPrimitive;

// Changes a primitive once per drawn frame. Strategies keep state across calls and are driven by one
// thread only.
class IDrawingPrimitiveAnimationStrategy {
public:
    virtual ~IDrawingPrimitiveAnimationStrategy() = default;

    virtual void Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
