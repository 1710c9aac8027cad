#pragma once

#include "Media/Video/IAnimatableDrawingPrimitive.h"

namespace tavrin {
namespace media {
namespace video {

// A filled rectangle, clipped at the right and bottom edges of each plane; the fill colour is drawn
// as limited-range BT.601 YCbCr.
class Rectangle final : public IAnimatableDrawingPrimitive {
public:
    Rectangle(const Point& offset, const pipeline::video::Dimensions& dimensions, const RgbColor& fillColor)
        : offset_(offset), dimensions_(dimensions), fillColor_(fillColor) {}

    void DrawIntoYuvSurface(uint8_t* surface, const pipeline::video::Dimensions& surfaceDimensions) const override;

    Point GetOffset() const override { return offset_; }
    void SetOffset(const Point& offset) override { offset_ = offset; }
    pipeline::video::Dimensions GetDimensions() const override { return dimensions_; }
    void SetDimensions(const pipeline::video::Dimensions& dimensions) override { dimensions_ = dimensions; }
    RgbColor GetFillColor() const override { return fillColor_; }
    void SetFillColor(const RgbColor& fillColor) override { fillColor_ = fillColor; }

private:
    Point offset_;
    pipeline::video::Dimensions dimensions_;
    RgbColor fillColor_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
