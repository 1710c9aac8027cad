#pragma once

#include "Pipeline/Video/Dimensions.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// Something that paints itself into a contiguous I420 surface (Y, then U, then V, no row padding).
class IDrawingPrimitive {
public:
    virtual ~IDrawingPrimitive() = default;

    virtual void DrawIntoYuvSurface(uint8_t* surface, const pipeline::video::Dimensions& surfaceDimensions) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
