/*
 * Checks where a source picture is placed in a layer and how the result reads as text. A table
 * pairs source size, layer size and mode with an expected rectangle, and one loop runs the rows
 * through ViewportCalculator::GetParameters. Rectangles are compared through the text Print
 * writes, so the second test, which pins that text down, also fixes what the first one relies on.
 */
#include "OpenGL/ViewportCalculator.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace media {
namespace opengl {
namespace {

using video::AspectRatioMode;

TEST(ViewportCalculatorTest, PlacesTheSnappedSourceToFillOrLetterboxTheLayer) {
    struct Case {
        unsigned long sourceWidth, sourceHeight, layerWidth, layerHeight;
        AspectRatioMode mode;
        // Offset x, offset y, width, height. A negative offset means that the picture overhangs
        // the layer by that much on the left or top.
        ViewportParameters expected;
    };
    // Fill takes the larger of the two scales, Letterbox the smaller, and the offset is half of
    // what remains. For 640x480 in 1920x1080 the scales are 3 and 2.25: Fill gives 1920x1440 at y
    // (1080 - 1440) / 2 = -180, Letterbox 1440x1080 at x (1920 - 1440) / 2 = 240.
    const Case cases[] = {
        {640, 480, 1920, 1080, AspectRatioMode::Fill, {0, -180, 1920, 1440}},
        {640, 480, 1920, 1080, AspectRatioMode::Automatic, {0, -180, 1920, 1440}},
        {640, 480, 1920, 1080, AspectRatioMode::Letterbox, {240, 0, 1440, 1080}},
        {1920, 1080, 1920, 1080, AspectRatioMode::Fill, {0, 0, 1920, 1080}},
        {1920, 1080, 1920, 1080, AspectRatioMode::Letterbox, {0, 0, 1920, 1080}},
        // 1280x722 is widened to 1284x722, an exact 16:9.
        {1280, 722, 1920, 1080, AspectRatioMode::Fill, {-1, 0, 1921, 1080}},
        {1280, 722, 1920, 1080, AspectRatioMode::Letterbox, {0, 0, 1920, 1080}},
        {722, 1280, 1080, 1920, AspectRatioMode::Fill, {0, -1, 1080, 1921}},
        {1280, 720, 750, 1334, AspectRatioMode::Fill, {-811, 0, 2372, 1334}},
        {1280, 720, 750, 1334, AspectRatioMode::Letterbox, {0, 456, 750, 422}},
        {1000, 1000, 640, 480, AspectRatioMode::Fill, {0, -80, 640, 640}},
        {1000, 1000, 640, 480, AspectRatioMode::Letterbox, {80, 0, 480, 480}},
        // Halves round away from zero.
        {101, 100, 100, 100, AspectRatioMode::Fill, {-1, 0, 101, 100}},
        {100, 100, 101, 100, AspectRatioMode::Letterbox, {1, 0, 100, 100}},
        // 1366x768 is 0.00087 from 16:9: its short side is recomputed as 768 again.
        {1366, 768, 1366, 768, AspectRatioMode::Letterbox, {0, 0, 1366, 768}},
        // 3:2 is more than 0.1 from every common ratio and stays as it is.
        {1500, 1000, 1920, 1080, AspectRatioMode::Letterbox, {150, 0, 1620, 1080}},
        // Nothing to place, or nowhere to place it.
        {0, 480, 1920, 1080, AspectRatioMode::Fill, {0, 0, 0, 0}},
        {640, 480, 1920, 0, AspectRatioMode::Letterbox, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto result =
            ViewportCalculator::GetParameters(c.sourceWidth, c.sourceHeight, c.layerWidth, c.layerHeight, c.mode);
        std::ostringstream expected;
        // Comparing text makes a failure show all four fields of both rectangles at once.
        c.expected.Print(&expected);
        std::ostringstream actual;
        result.Print(&actual);
        EXPECT_EQ(actual.str(), expected.str()) << c.sourceWidth << "x" << c.sourceHeight << " in " << c.layerWidth
                                                << "x" << c.layerHeight << " mode " << c.mode;
    }
}

TEST(ViewportCalculatorTest, PrintsItsFieldsAndRejectsAnUnknownMode) {
    std::ostringstream text;
    ViewportParameters(0, -180, 1920, 1440).Print(&text);
    EXPECT_EQ(text.str(), "ViewportParameters[xOffset=0, yOffset=-180, width=1920, height=1440]");

    // The sink has to exist before the call, as the message is looked up in it after the throw.
    tavrin::test::CapturingLogSink log;
    EXPECT_THROW(ViewportCalculator::GetParameters(640, 480, 640, 480, static_cast<AspectRatioMode>(3)),
                 system::TavrinException);
    EXPECT_TRUE(log.Contains("Aspect ratio mode [[Unknown tavrin::media::video::AspectRatioMode=3]] is not supported"));
}

}  // namespace
}  // namespace opengl
}  // namespace media
}  // namespace tavrin
