#pragma once

#include "Common/System/IPrintable.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace opengl {

// The rectangle handed to glViewport, in pixels, with its origin at the drawable's bottom left.
class ViewportParameters : public system::IPrintable {
public:
    ViewportParameters() = default;
    ViewportParameters(int32_t xOffset, int32_t yOffset, int32_t width, int32_t height)
        : xOffset(xOffset), yOffset(yOffset), width(width), height(height) {}

    // "ViewportParameters[xOffset=0, yOffset=-180, width=1920, height=1440]".
    void Print(std::ostream* stream) const override {
        *stream << "ViewportParameters[xOffset=" << xOffset << ", yOffset=" << yOffset << ", width=" << width
                << ", height=" << height << "]";
    }

    bool operator==(const ViewportParameters& other) const {
        return xOffset == other.xOffset && yOffset == other.yOffset && width == other.width && height == other.height;
    }

    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
