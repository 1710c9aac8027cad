#pragma once

#include "Media/Video/IDrawingPrimitive.h"
#include "Media/Video/Point.h"
#include "Media/Video/RgbColor.h"
#include "Pipeline/Video/Dimensions.h"

namespace tavrin {
namespace media {
namespace video {

// A primitive whose position, size and colour an animation strategy may change between frames.
class IAnimatableDrawingPrimitive : public IDrawingPrimitive {
public:
    virtual Point GetOffset() const = 0;
    virtual void SetOffset(const Point& offset) = 0;
    virtual pipeline::video::Dimensions GetDimensions() const = 0;
    virtual void SetDimensions(const pipeline::video::Dimensions& dimensions) = 0;
    virtual RgbColor GetFillColor() const = 0;
    virtual void SetFillColor(const RgbColor& fillColor) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
