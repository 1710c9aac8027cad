/*
 * Checks byte by byte what drawing primitives paint into an I420 surface, and how animation
 * strategies change a rectangle from frame to frame. Draw hands a Surface's buffer to a primitive;
 * the tests then read the planes back or ask the primitive for its offset, size or colour. An
 * animated primitive takes one step per draw, before it paints, so the number of draws is the
 * clock. OffsetsOver and SizesOver record such runs, the latter calling its strategy directly
 * without a surface. Expected values are exact, so the order of turning, stepping and clamping
 * matters.
 */
#include "Media/Video/AnimatedDrawingPrimitive.h"
#include "Media/Video/ColorSweepAnimationStrategy.h"
#include "Media/Video/CompositeDrawingPrimitive.h"
#include "Media/Video/DimensionsMorphAnimationStrategy.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/PongAnimationStrategy.h"
#include "Media/Video/Rectangle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

// Must differ from every plane value the tests expect, such as 16, 128 or 235; otherwise a painted
// byte could pass for one left alone.
constexpr uint8_t kUntouched = 0xAA;

// An I420 surface without padding, with accessors by plane, row and column.
struct Surface {
    // Chroma sizes round up, so an odd surface keeps a sample for its last column and row: 5x3 has
    // 3x2 chroma planes and 15 + 2 * 6 = 27 bytes. The initializer of bytes reads chromaWidth and
    // chromaHeight, so those members must stay declared before it.
    explicit Surface(Dimensions d)
        : dimensions(d),
          chromaWidth((d.width + 1) / 2),
          chromaHeight((d.height + 1) / 2),
          bytes(d.width * d.height + 2 * chromaWidth * chromaHeight, kUntouched) {}

    uint8_t Y(uint64_t row, uint64_t column) const { return bytes[row * dimensions.width + column]; }
    // U starts right behind the luma plane and V behind U; both use chromaWidth as their stride,
    // not half of an odd width rounded down.
    uint8_t U(uint64_t row, uint64_t column) const {
        return bytes[dimensions.width * dimensions.height + row * chromaWidth + column];
    }
    uint8_t V(uint64_t row, uint64_t column) const {
        return bytes[dimensions.width * dimensions.height + chromaWidth * chromaHeight + row * chromaWidth + column];
    }

    Dimensions dimensions;
    uint64_t chromaWidth;
    uint64_t chromaHeight;
    std::vector<uint8_t> bytes;
};

void Draw(const IDrawingPrimitive& primitive, Surface* surface) {
    primitive.DrawIntoYuvSurface(surface->bytes.data(), surface->dimensions);
}

TEST(RectangleTest, FillsColorsAsLimitedRangeBt601) {
    struct Case {
        std::string name;
        RgbColor color;
        uint8_t y, u, v;
    };
    const Case cases[] = {
        {"black", RgbColor::kBlack, 16, 128, 128}, {"white", RgbColor::kWhite, 235, 128, 128},
        {"grey", {128, 128, 128}, 126, 128, 128},  {"red", {255, 0, 0}, 82, 90, 240},
        {"green", {0, 255, 0}, 145, 54, 34},       {"blue", {0, 0, 255}, 41, 240, 110},
    };
    for (const auto& c : cases) {
        Surface surface({5, 3});  // odd: the last chroma column and row belong to the full-frame fill too
        Draw(Rectangle(Point::kZero, {5, 3}, c.color), &surface);
        // The 27 bytes of a 5x3 surface split into 15 of Y, 6 of U and 6 of V. Flat indices,
        // rather than the plane accessors, show that the fill leaves no byte out.
        for (size_t i = 0; i < 15; ++i) {
            EXPECT_EQ(surface.bytes[i], c.y) << c.name << " Y " << i;
        }
        for (size_t i = 15; i < 21; ++i) {
            EXPECT_EQ(surface.bytes[i], c.u) << c.name << " U " << i;
        }
        for (size_t i = 21; i < 27; ++i) {
            EXPECT_EQ(surface.bytes[i], c.v) << c.name << " V " << i;
        }
    }
}

// Which bytes a rectangle sets, in each plane: rows and columns [first, end).
TEST(RectangleTest, DrawsOnlyInsideItsClippedAreaOfEachPlane) {
    struct Area {
        uint64_t firstRow, endRow, firstColumn, endColumn;
        // The end is exclusive, so an area of four zeros contains nothing and serves as "plane
        // untouched".
        bool Contains(uint64_t row, uint64_t column) const {
            return row >= firstRow && row < endRow && column >= firstColumn && column < endColumn;
        }
    };
    struct Case {
        std::string name;
        Dimensions surface;
        Point offset;
        Dimensions size;
        Area luma;
        Area chroma;
    };
    const Area none{0, 0, 0, 0};
    // The chroma areas fit an offset and an unclipped size that are each halved, rounding down,
    // and then clipped to the plane. At (5, 4) with size 10x10 on 8x6, chroma starts at (2, 2),
    // and 5 more columns and rows are cut to the plane's 4x3, giving rows [2, 3) and columns [2,
    // 4). A 1x1 rectangle halves to nothing on 2x2, but on 1x1 it covers the full frame, whose
    // fill rounds up.
    const Case cases[] = {
        {"1x1 on 1x1 sets every plane", {1, 1}, {0, 0}, {1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {"1x1 on 2x2 sets luma only", {2, 2}, {0, 0}, {1, 1}, {0, 1, 0, 1}, none},
        {"3x3 at (1, 1) on 4x4", {4, 4}, {1, 1}, {3, 3}, {1, 4, 1, 4}, {0, 1, 0, 1}},
        {"full size at (0, 1) takes the clipped path", {4, 4}, {0, 1}, {4, 4}, {1, 4, 0, 4}, {0, 2, 0, 2}},
        {"past the right and bottom edges", {8, 6}, {5, 4}, {10, 10}, {4, 6, 5, 8}, {2, 3, 2, 4}},
        {"offset at the width", {8, 6}, {8, 0}, {2, 2}, none, none},
        {"offset at the height", {8, 6}, {0, 6}, {2, 2}, none, none},
        {"negative offset", {8, 6}, {-2, 1}, {4, 4}, none, none},
        {"empty size", {8, 6}, {1, 1}, {0, 3}, none, none},
    };
    for (const auto& c : cases) {
        Surface surface(c.surface);
        Draw(Rectangle(c.offset, c.size, RgbColor::kBlack), &surface);
        for (uint64_t row = 0; row < c.surface.height; ++row) {
            for (uint64_t column = 0; column < c.surface.width; ++column) {
                // Black is 16 in luma and 128 in both chroma planes, so one comparison covers
                // painted and untouched samples alike.
                EXPECT_EQ(surface.Y(row, column), c.luma.Contains(row, column) ? 16 : kUntouched)
                    << c.name << " Y " << row << "," << column;
            }
        }
        for (uint64_t row = 0; row < surface.chromaHeight; ++row) {
            for (uint64_t column = 0; column < surface.chromaWidth; ++column) {
                const uint8_t expected = c.chroma.Contains(row, column) ? 128 : kUntouched;
                EXPECT_EQ(surface.U(row, column), expected) << c.name << " U " << row << "," << column;
                EXPECT_EQ(surface.V(row, column), expected) << c.name << " V " << row << "," << column;
            }
        }
    }
}

TEST(CompositeDrawingPrimitiveTest, LaterPrimitivesPaintOverEarlierOnesAndNoneDrawsNothing) {
    Surface surface({4, 4});
    Draw(CompositeDrawingPrimitive({}), &surface);
    // A 4x4 surface holds 16 luma bytes and two chroma planes of 4.
    EXPECT_EQ(surface.bytes, std::vector<uint8_t>(24, kUntouched));

    // The black square covers rows and columns 2 and 3 only. The sample at row 1, column 2 lies
    // just above it and must stay white, which would fail if rows and columns were swapped or the
    // square began too early.
    Draw(CompositeDrawingPrimitive({std::make_shared<Rectangle>(Point::kZero, Dimensions{4, 4}, RgbColor::kWhite),
                                    std::make_shared<Rectangle>(Point{2, 2}, Dimensions{2, 2}, RgbColor::kBlack)}),
         &surface);
    EXPECT_EQ(surface.Y(0, 0), 235);
    EXPECT_EQ(surface.Y(3, 3), 16);
    EXPECT_EQ(surface.Y(1, 2), 235);
}

// Drawing is what moves the rectangle, so each offset is read after its draw and the starting
// point never appears in the result.
std::vector<Point> OffsetsOver(const DrawingPrimitiveFactory& factory, int frames, int vx, int vy, Dimensions size,
                               Dimensions bounds) {
    const auto primitive = factory.CreateMovingRectangle(vx, vy, size, bounds, RgbColor::kBlack, Point::kZero);
    Surface surface(bounds);
    std::vector<Point> offsets;
    for (int i = 0; i < frames; ++i) {
        Draw(*primitive, &surface);
        offsets.push_back(primitive->GetOffset());
    }
    return offsets;
}

TEST(PongAnimationStrategyTest, MovesFirstThenDrawsAndTurnsAtTheEdges) {
    const DrawingPrimitiveFactory factory;
    const auto offsets = OffsetsOver(factory, 14, 5, 2, {10, 10}, {64, 48});
    // The largest x is 64 - 10 = 54. From 50 a full step would reach 55, so it is clamped to 54;
    // the next frame finds the rectangle at the edge, turns it and gives 49. The y offset stays
    // below its own limit of 38 and keeps climbing by 2.
    const std::vector<Point> expected = {{5, 2},   {10, 4},  {15, 6},  {20, 8},  {25, 10}, {30, 12}, {35, 14},
                                         {40, 16}, {45, 18}, {50, 20}, {54, 22}, {49, 24}, {44, 26}, {39, 28}};
    EXPECT_EQ(offsets, expected);
}

TEST(PongAnimationStrategyTest, TurnsAtTheBottomAndTheLeftToo) {
    auto rectangle = std::make_shared<Rectangle>(Point{3, 36}, Dimensions{10, 10}, RgbColor::kBlack);
    // One strategy serves all three calls because a turned direction has to carry over to the
    // next. From x = 3 a step of -5 is clamped to 0, while y reaches its limit 48 - 10 = 38; both
    // axes then turn together to (5, 36).
    const PongAnimationStrategy strategy({64, 48}, -5, 2);
    const std::vector<Point> expected = {{0, 38}, {5, 36}, {10, 34}};
    for (const auto& point : expected) {
        strategy.Animate(rectangle);
        EXPECT_EQ(rectangle->GetOffset(), point);
    }
}

TEST(PongAnimationStrategyTest, ARectangleLargerThanItsBoundsSettlesOutsideAndIsNeverDrawn) {
    const DrawingPrimitiveFactory factory;
    const auto offsets = OffsetsOver(factory, 3, 5, 2, {80, 90}, {64, 48});
    // The limits are 64 - 80 = -16 and 48 - 90 = -42. Clamping to them puts the rectangle there on
    // the first frame and holds it there whichever way it is heading.
    EXPECT_EQ(offsets, (std::vector<Point>{{-16, -42}, {-16, -42}, {-16, -42}}));

    // A fresh primitive is needed because OffsetsOver keeps its surface to itself. The first draw
    // already moves to (-16, -42) before painting, and a rectangle with a negative offset paints
    // nothing.
    const auto primitive = factory.CreateMovingRectangle(5, 2, {80, 90}, {64, 48}, RgbColor::kBlack, Point::kZero);
    Surface surface({64, 48});
    Draw(*primitive, &surface);
    EXPECT_EQ(surface.bytes, std::vector<uint8_t>(surface.bytes.size(), kUntouched));
}

// Sizes are recorded after each step, so index 0 is the size after one change and not the start
// size.
std::vector<Dimensions> SizesOver(int frames, Dimensions minimum, Dimensions maximum, int widthStep, int heightStep,
                                  Dimensions start) {
    auto rectangle = std::make_shared<Rectangle>(Point::kZero, start, RgbColor::kBlack);
    const DimensionsMorphAnimationStrategy strategy(minimum, maximum, widthStep, heightStep);
    std::vector<Dimensions> sizes;
    for (int i = 0; i < frames; ++i) {
        strategy.Animate(rectangle);
        sizes.push_back(rectangle->GetDimensions());
    }
    return sizes;
}

TEST(DimensionsMorphAnimationStrategyTest, GrowsToTheMaximumShrinksToTheMinimumAndGrowsAgain) {
    const auto sizes = SizesOver(21, {40, 50}, {80, 90}, 4, 4, {40, 50});
    EXPECT_EQ(sizes[0], (Dimensions{44, 54}));
    EXPECT_EQ(sizes[1], (Dimensions{48, 58}));
    // Ten steps of 4 cover the range of 40 on both axes, so index 9 is the maximum and index 19
    // the minimum again; each turn shows in the frame after.
    EXPECT_EQ(sizes[9], (Dimensions{80, 90}));
    EXPECT_EQ(sizes[10], (Dimensions{76, 86}));
    EXPECT_EQ(sizes[19], (Dimensions{40, 50}));
    EXPECT_EQ(sizes[20], (Dimensions{44, 54}));
}

TEST(DimensionsMorphAnimationStrategyTest, EachAxisTurnsOnItsOwn) {
    const auto sizes = SizesOver(10, {40, 50}, {80, 90}, 4, 5, {40, 50});
    // Height gains 8 * 5 = 40 and reaches 90 at index 7, when width is only 40 + 8 * 4 = 72.
    // Height then shrinks while width still grows, until both read 80 at index 9.
    EXPECT_EQ(sizes[7], (Dimensions{72, 90}));
    EXPECT_EQ(sizes[8], (Dimensions{76, 85}));
    EXPECT_EQ(sizes[9], (Dimensions{80, 80}));
}

TEST(DimensionsMorphAnimationStrategyTest, ShrinkingStopsAtZeroAndGrowingPastTheMaximumTurnsNextFrame) {
    // A start above the maximum shrinks at once: width 3 - 4 is held at 0, height goes from 3 to
    // 2.
    EXPECT_EQ(SizesOver(1, {0, 0}, {2, 2}, 4, 1, {3, 3})[0], (Dimensions{0, 2}));
    const auto sizes = SizesOver(2, {10, 10}, {12, 12}, 5, 5, {10, 10});
    // Growth is not clamped: 10 + 5 gives 15 although the maximum is 12, and the next frame turns
    // back to 10.
    EXPECT_EQ(sizes[0], (Dimensions{15, 15}));
    EXPECT_EQ(sizes[1], (Dimensions{10, 10}));
}

TEST(ColorSweepAnimationStrategyTest, StartsBlackAndSweepsFromCounterZero) {
    const DrawingPrimitiveFactory factory;
    const auto primitive = factory.CreateColorShiftingRectangle(Point::kZero, {2, 2});
    // Black lasts only until the first draw, which sets the colour of counter zero before it
    // paints.
    EXPECT_EQ(primitive->GetFillColor(), RgbColor::kBlack);
    Surface surface({2, 2});
    Draw(*primitive, &surface);
    EXPECT_EQ(primitive->GetFillColor(), (RgbColor{128, 243, 31}));
    Draw(*primitive, &surface);
    EXPECT_EQ(primitive->GetFillColor(), (RgbColor{131, 241, 29}));
}

// The outer size change runs before the inner move, so the move already sees the new size.
TEST(DrawingPrimitiveFactoryTest, AMovingAndSizeChangingRectangleMorphsBeforeItMoves) {
    const DrawingPrimitiveFactory factory;
    const auto primitive = factory.CreateMovingAndSizeChangingRectangle(5, 2, {20, 20}, {10, 10}, {30, 30}, 4, 4,
                                                                        RgbColor::kWhite, Point::kZero);
    Surface surface({20, 20});
    Draw(*primitive, &surface);
    // Sizes start at the minimum, so the first draw gives 10 + 4 = 14. That leaves offsets up to
    // 20 - 14 = 6, and the step to (5, 2) fits without clamping.
    EXPECT_EQ(primitive->GetDimensions(), (Dimensions{14, 14}));
    EXPECT_EQ(primitive->GetOffset(), (Point{5, 2}));
    Draw(*primitive, &surface);
    // Grown to 18 first, the rectangle at (5, 2) now touches both edges and turns back.
    EXPECT_EQ(primitive->GetDimensions(), (Dimensions{18, 18}));
    // With size 18 the limit is 20 - 18 = 2, so both axes turn before stepping: 5 - 5 and 2 - 2.
    // Had the move still used size 14 with its limit of 6, the rectangle would have gone on to (6,
    // 4).
    EXPECT_EQ(primitive->GetOffset(), (Point{0, 0}));
    EXPECT_EQ(primitive->GetFillColor(), RgbColor::kWhite);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
