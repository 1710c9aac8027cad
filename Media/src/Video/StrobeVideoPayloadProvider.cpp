/*
 * Produces frames of a test pattern made of many rectangles that differ in size, color and speed.
 * CreateTestPattern turns the constant tables into 55 primitives, one background, 14
 * size-changing, 28 grouped and 12 single rectangles, and joins them in one composite. The
 * constructor does this once; GetNextFrame then gives the same composite to the frame maker for
 * each frame.
 */
#include "Media/Video/StrobeVideoPayloadProvider.h"

#include "Media/Video/AnimatedDrawingPrimitive.h"
#include "Media/Video/CompositeDrawingPrimitive.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "SyntheticVideoFrameMaker.h"

#include <vector>

namespace tavrin {
namespace media {
namespace video {

namespace {

using pipeline::video::Dimensions;

constexpr RgbColor kGrey{128, 128, 128};

struct Velocity {
    int horizontal;
    int vertical;
};

// The table fills this struct by position. The two sizes share a type, as do the two steps, so
// reordering fields would still compile and silently swap values.
struct MorphingRectangle {
    Velocity velocity;
    Dimensions initial;
    Dimensions maximum;
    int widthStep;
    int heightStep;
};

struct MovingRectangle {
    Dimensions size;
    RgbColor color;
    Velocity velocity;
};

// The second entry, for example, has velocity (13, 14), an initial size of 30x40, a maximum of
// 90x80 and steps of 5 in width and 4 in height. All entries are created in kGrey.
const MorphingRectangle kMorphingRectangles[] = {
    {{-10, 13}, {40, 50}, {80, 90}, 4, 5},    {{13, 14}, {30, 40}, {90, 80}, 5, 4},
    {{2, 13}, {70, 110}, {140, 220}, 5, 8},   {{13, 2}, {10, 2}, {120, 70}, 8, 11},
    {{16, 13}, {10, 15}, {65, 90}, 1, 2},     {{13, 17}, {15, 10}, {90, 65}, 2, 1},
    {{11, 12}, {12, 11}, {120, 110}, 11, 10}, {{-12, 15}, {8, 9}, {160, 180}, 10, 10},
    {{15, 16}, {60, 70}, {90, 80}, 4, 6},     {{4, 15}, {7, 11}, {70, 110}, 5, 6},
    {{15, 4}, {12, 7}, {120, 70}, 11, 13},    {{18, 15}, {5, 9}, {65, 90}, 7, 3},
    {{15, 19}, {50, 50}, {90, 65}, 2, 3},     {{13, 14}, {80, 90}, {120, 110}, 4, 4},
};

// Four groups of seven rectangles share these sizes, in this order.
const Dimensions kGroupSizes[] = {{80, 90}, {90, 80}, {70, 110}, {120, 70}, {65, 90}, {90, 65}, {120, 110}};

// velocities[i] belongs to kGroupSizes[i], so both need the same length. A longer size table would
// make the loop read past the end of velocities; a shorter one would leave velocities unused.
struct Group {
    RgbColor color;
    Velocity velocities[7];
};

// In the first group, index 2 pairs the velocity (6, 17) with the size 70x110.
const Group kGroups[] = {
    {RgbColor::kBlack, {{14, 17}, {17, 18}, {6, 17}, {17, 6}, {20, 17}, {17, 21}, {15, 17}}},
    {RgbColor::kWhite, {{-16, 19}, {19, 20}, {8, 19}, {19, 8}, {22, 19}, {19, 23}, {17, 18}}},
    {RgbColor::kBlack, {{24, 27}, {27, 28}, {16, 27}, {27, 16}, {30, 27}, {27, 31}, {25, 27}}},
    {RgbColor::kWhite, {{-26, 29}, {29, 30}, {18, 29}, {29, 18}, {32, 29}, {29, 33}, {27, 28}}},
};

// These bring their own color per entry and are added last, so they lie on top of the grey and
// grouped rectangles.
const MovingRectangle kSingleRectangles[] = {
    {{25, 35}, RgbColor::kBlack, {10, 11}}, {{35, 25}, RgbColor::kWhite, {11, 10}},
    {{20, 35}, {255, 0, 0}, {10, 12}},      {{10, 10}, {0, 255, 0}, {5, 2}},
    {{50, 80}, {0, 0, 255}, {8, -3}},       {{20, 20}, {255, 255, 0}, {5, 1}},
    {{40, 10}, {255, 0, 255}, {1, 6}},      {{100, 110}, {0, 255, 255}, {1, 3}},
    {{120, 110}, {128, 128, 128}, {-2, 3}}, {{90, 110}, {128, 128, 0}, {-3, -7}},
    {{80, 120}, {0, 128, 128}, {10, -7}},   {{75, 75}, {128, 0, 128}, {5, 6}},
};

// Background first; later primitives paint over earlier ones.
std::shared_ptr<IDrawingPrimitive> CreateTestPattern(const DrawingPrimitiveFactory& factory, const Dimensions& bounds) {
    std::vector<std::shared_ptr<IDrawingPrimitive>> primitives;
    primitives.push_back(factory.CreateColorShiftingRectangle(Point::kZero, bounds));
    // Like the background, the rectangles of all three loops are given Point::kZero, so they share
    // one starting point and it is their differing velocities that spread them out.
    for (const auto& r : kMorphingRectangles) {
        primitives.push_back(factory.CreateMovingAndSizeChangingRectangle(r.velocity.horizontal, r.velocity.vertical,
                                                                          bounds, r.initial, r.maximum, r.widthStep,
                                                                          r.heightStep, kGrey, Point::kZero));
    }
    for (const auto& group : kGroups) {
        for (size_t i = 0; i < std::size(kGroupSizes); ++i) {
            primitives.push_back(factory.CreateMovingRectangle(group.velocities[i].horizontal,
                                                               group.velocities[i].vertical, kGroupSizes[i], bounds,
                                                               group.color, Point::kZero));
        }
    }
    for (const auto& r : kSingleRectangles) {
        primitives.push_back(factory.CreateMovingRectangle(r.velocity.horizontal, r.velocity.vertical, r.size, bounds,
                                                           r.color, Point::kZero));
    }
    return std::make_shared<CompositeDrawingPrimitive>(primitives);
}

}  // namespace

// drawingPrimitiveFactory is dereferenced here and must not be null. dimensions serves both as the
// frame size and as the bounds of the moving rectangles, so the two agree.
StrobeVideoPayloadProvider::StrobeVideoPayloadProvider(
    const pipeline::video::Dimensions& dimensions, const pipeline::MediaDurationRational& frameDuration,
    const pipeline::PayloadIdentifier& identifier,
    const std::shared_ptr<DrawingPrimitiveFactory>& drawingPrimitiveFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : drawingPrimitiveFactory_(drawingPrimitiveFactory),
      payloadFactory_(payloadFactory),
      frameMaker_(std::make_unique<SyntheticVideoFrameMaker>(dimensions, frameDuration, identifier, bufferFactory,
                                                             timeProvider)),
      primitive_(CreateTestPattern(*drawingPrimitiveFactory, dimensions)) {}

// Kept in this source file because deleting frameMaker_ needs the complete type from
// SyntheticVideoFrameMaker.h.
StrobeVideoPayloadProvider::~StrobeVideoPayloadProvider() = default;

std::shared_ptr<pipeline::Payload> StrobeVideoPayloadProvider::GetNextFrame() {
    return frameMaker_->MakeFrame(*primitive_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
