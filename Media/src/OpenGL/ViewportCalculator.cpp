/*
 * Computes the centred rectangle in which a source picture is drawn on a layer. The source size is
 * first adjusted to a nearby common aspect ratio, then scaled by the larger of the two axis
 * factors for fill, or fitted to the tighter side for letterbox. Work is done in doubles and
 * rounded to whole pixels at the end.
 */
#include "OpenGL/ViewportCalculator.h"

#include "Common/System/Checks.h"

#include <cmath>
#include <cstdint>

namespace tavrin {
namespace media {
namespace opengl {

namespace {

// Longer side over shorter side, ascending.
constexpr double kCommonAspectRatios[] = {4.0 / 3.0, 16.0 / 9.0, 2.0, 7.0 / 3.0, 3.6};
// Ratios closer than this count as equal already and are left alone.
constexpr double kSameRatioTolerance = 0.0001;
constexpr double kSnapDistance = 0.1;

int32_t Round(double value) {
    return static_cast<int32_t>(std::round(value));
}

// Works on the longer and shorter side, so portrait sources snap like landscape ones. The listed
// ratios lie more than twice the snap distance apart, so at most one can match.
void SnapToCommonAspectRatio(double* width, double* height) {
    const bool widthIsLonger = *width > *height;
    double& longer = widthIsLonger ? *width : *height;
    double& shorter = widthIsLonger ? *height : *width;
    const double ratio = longer / shorter;
    for (const double common : kCommonAspectRatios) {
        const double distance = std::fabs(common - ratio);
        if (!(distance >= kSameRatioTolerance && distance <= kSnapDistance)) {
            continue;
        }
        // One side always grows and none shrinks: 1920x1088 (1.765) becomes 1934x1088, and
        // 1920x1040 (1.846) becomes 1920x1080.
        if (common > ratio) {
            longer = std::round(shorter * common);
        } else {
            shorter = std::round(longer / common);
        }
        return;
    }
}

}  // namespace

ViewportParameters ViewportCalculator::GetParameters(unsigned long sourceWidth, unsigned long sourceHeight,
                                                     unsigned long layerWidth, unsigned long layerHeight,
                                                     const video::AspectRatioMode& mode) {
    const bool fill = mode == video::AspectRatioMode::Automatic || mode == video::AspectRatioMode::Fill;
    TAVRIN_CHECK(fill || mode == video::AspectRatioMode::Letterbox,
                 "Aspect ratio mode [" << mode << "] is not supported");
    // Nothing to place, or nowhere to place it.
    if (sourceWidth == 0 || sourceHeight == 0 || layerWidth == 0 || layerHeight == 0) {
        // Also keeps zeros out of the divisions below.
        return ViewportParameters();
    }

    double sw = static_cast<double>(sourceWidth);
    double sh = static_cast<double>(sourceHeight);
    SnapToCommonAspectRatio(&sw, &sh);
    const double lw = static_cast<double>(layerWidth);
    const double lh = static_cast<double>(layerHeight);

    if (fill) {
        const double sx = lw / sw;
        const double sy = lh / sh;
        // Fitting the width would not exceed the layer's height, so the height decides and the
        // width overflows. 1920x1080 on 1080x1920 gives width 3413 and x offset -1167, half of the
        // excess on each side.
        if (sx * sh <= lh) {
            const int32_t width = Round(sy * sw);
            return ViewportParameters(Round((sx * sw - width) * 0.5), 0, width, Round(sy * sh));
        }
        // The width decides: 640x480 on 1920x1080 scales by 3 to height 1440, with y offset (1080
        // - 1440) / 2 = -180.
        const int32_t height = Round(sx * sh);
        return ViewportParameters(0, Round((sy * sh - height) * 0.5), Round(sx * sw), height);
    }

    const double sourceRatio = sw / sh;
    const double layerRatio = lw / lh;
    // A source wider than the layer fills its width and leaves bars above and below: 1920x1080 on
    // 1920x1200 gets y offset 60. The signed cast keeps the subtraction out of unsigned
    // arithmetic.
    if (sourceRatio > layerRatio) {
        const int32_t height = Round(lw / sourceRatio);
        return ViewportParameters(0, Round((static_cast<int64_t>(layerHeight) - height) * 0.5),
                                  static_cast<int32_t>(layerWidth), height);
    }
    // Otherwise the bars are at the sides: 640x480 on 1920x1080 gives width 1440 and x offset 240.
    const int32_t width = Round(sourceRatio * lh);
    return ViewportParameters(Round((static_cast<int64_t>(layerWidth) - width) * 0.5), 0, width,
                              static_cast<int32_t>(layerHeight));
}

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
