#include "Media/Video/Rectangle.h"

#include "Yuv420PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {

namespace {

// std::round rounds halves away from zero; the results of 8-bit inputs need no clamping.
uint8_t ToByte(double value) {
    return static_cast<uint8_t>(std::round(value));
}

// Fills the part of a rectangle at (x, y) of w x h that lies inside a plane of planeWidth x planeHeight.
// Comparisons are unsigned, so a negative offset lands far outside and draws nothing.
void FillClipped(uint8_t* plane, uint64_t planeWidth, uint64_t planeHeight, uint64_t x, uint64_t y, uint64_t w,
                 uint64_t h, uint8_t value) {
    const uint64_t endRow = y + h < y ? planeHeight : std::min(y + h, planeHeight);
    const uint64_t length = std::min(planeWidth - x, w);
    for (uint64_t row = y; row < endRow; ++row) {
        std::memset(plane + row * planeWidth + x, value, static_cast<size_t>(length));
    }
}

}  // namespace

void Rectangle::DrawIntoYuvSurface(uint8_t* surface, const pipeline::video::Dimensions& surfaceDimensions) const {
    const double r = fillColor_.red;
    const double g = fillColor_.green;
    const double b = fillColor_.blue;
    const uint8_t yValue = ToByte(0.257 * r + 0.504 * g + 0.098 * b + 16);
    const uint8_t uValue = ToByte(-0.148 * r - 0.291 * g + 0.439 * b + 128);
    const uint8_t vValue = ToByte(0.439 * r - 0.368 * g - 0.071 * b + 128);

    const auto geometry = Yuv420PlaneGeometry::For(surfaceDimensions);
    uint8_t* const lumaPlane = surface;
    uint8_t* const uPlane = surface + geometry.lumaSize;
    uint8_t* const vPlane = uPlane + geometry.chromaSize;

    if (offset_ == Point::kZero && dimensions_ == surfaceDimensions) {
        std::memset(lumaPlane, yValue, geometry.lumaSize);
        std::memset(uPlane, uValue, geometry.chromaSize);
        std::memset(vPlane, vValue, geometry.chromaSize);
        return;
    }

    const auto x = static_cast<uint64_t>(offset_.x);
    const auto y = static_cast<uint64_t>(offset_.y);
    const uint64_t w = dimensions_.width;
    const uint64_t h = dimensions_.height;
    if (x < geometry.lumaWidth && y < geometry.lumaHeight && w > 0 && h > 0) {
        FillClipped(lumaPlane, geometry.lumaWidth, geometry.lumaHeight, x, y, w, h, yValue);
    }

    // Position and size are halved separately, so an odd rectangle's chroma may cover half a pixel less.
    const uint64_t xc = x / 2;
    const uint64_t yc = y / 2;
    const uint64_t wc = w / 2;
    const uint64_t hc = h / 2;
    if (xc < geometry.chromaWidth && yc < geometry.chromaHeight && w >= 2 && h >= 2) {
        FillClipped(uPlane, geometry.chromaWidth, geometry.chromaHeight, xc, yc, wc, hc, uValue);
        FillClipped(vPlane, geometry.chromaWidth, geometry.chromaHeight, xc, yc, wc, hc, vValue);
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
