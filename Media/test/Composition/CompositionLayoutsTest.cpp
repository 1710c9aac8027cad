/*
 * Checks where two layout strategies put foreground frames on a background, using sizes and
 * identifiers alone and no picture data. FramesOf turns a list of sizes into payloads, a strategy
 * computes insertions from them, and ExpectPlacements compares size, position and the payload each
 * insertion refers to. The grid strategy is tested with tables of cells, the picture-in-picture
 * strategy with a row of thumbnails, custom placements and the corner calculation by itself. A
 * last test fixes the text that positions, widths and strategies print.
 */
#include "CompositionFrames.h"

#include "Media/Video/GridInsertionInfoStrategy.h"
#include "Media/Video/PictureInPictureInsertionInfoStrategy.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

struct Placement {
    uint64_t width;
    uint64_t height;
    int32_t x;
    int32_t y;
};

// Without explicit identifiers the frames are numbered from 100, and the custom positions in the
// tables below refer to these numbers: 101 is the second frame. A list that is passed needs an
// entry for every size.
std::vector<std::shared_ptr<pipeline::Payload>> FramesOf(const std::vector<Dimensions>& sizes,
                                                         const std::vector<uint64_t>& ssrcs = {}) {
    std::vector<std::shared_ptr<pipeline::Payload>> frames;
    for (size_t i = 0; i < sizes.size(); ++i) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = sizes[i];
        info.storageDimensions = sizes[i];
        pipeline::PayloadBuilder builder;
        frames.push_back(builder.WithMediaType(pipeline::MediaType::kVideo)
                             .WithMediaProtocol(pipeline::MediaProtocol::kI420)
                             .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrcs.empty() ? 100 + i : ssrcs[i]))
                             .WithPayloadInfo(pipeline::PayloadInfo(info))
                             .BuildPayload());
    }
    return frames;
}

// `order` says for each result which input frame it belongs to, so results may come in another
// order than the frames. Payloads are compared as pointers, which tells two frames of equal size
// apart.
void ExpectPlacements(const std::vector<InsertionInfo>& insertions, const std::vector<Placement>& expected,
                      const std::vector<std::shared_ptr<pipeline::Payload>>& frames, const std::vector<size_t>& order) {
    // Returns from this helper on a mismatch, before the loop could index past the shorter list.
    ASSERT_EQ(insertions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(insertions[i].dimensions.width, expected[i].width);
        EXPECT_EQ(insertions[i].dimensions.height, expected[i].height);
        EXPECT_EQ(insertions[i].position.x, expected[i].x);
        EXPECT_EQ(insertions[i].position.y, expected[i].y);
        EXPECT_EQ(insertions[i].payload, frames[order[i]]);
    }
}

struct GridCase {
    const char* name;
    Dimensions background;
    std::vector<Dimensions> frames;
    std::vector<Placement> expected;
};

TEST(GridInsertionInfoStrategyTest, PlacesFramesInTheBottomRightCornerOfTheirCells) {
    // The grid has the smallest square side that holds the frames: 1 for one, 2 for two, 3 for
    // five. In the portrait case a cell is 240x180; 480x640 fitted to a height of 180 is 135 wide,
    // rounded down to 134, and sits at x = 240 - 134 = 106. The single wide frame becomes 480x270
    // and leaves 90 rows above it. A background of 481x361 gives cells of 240x180, so a square
    // frame becomes 180x180 at x = 60, and the next at 240 + 60 = 300.
    const std::vector<GridCase> cases = {
        {"one wide frame fills the width", {480, 360}, {{640, 360}}, {{480, 270, 0, 90}}},
        {"two frames of the cell's aspect, bottom row empty",
         {480, 360},
         {{640, 480}, {640, 480}},
         {{240, 180, 0, 0}, {240, 180, 240, 0}}},
        {"portrait frame is fitted by height, width rounded down to even",
         {480, 360},
         {{480, 640}, {640, 480}},
         {{134, 180, 106, 0}, {240, 180, 240, 0}}},
        {"five frames need a side of three",
         {480, 360},
         {{640, 480}, {640, 480}, {640, 480}, {640, 480}, {640, 480}},
         {{160, 120, 0, 0}, {160, 120, 160, 0}, {160, 120, 320, 0}, {160, 120, 0, 120}, {160, 120, 160, 120}}},
        {"odd background: cells rounded down to even",
         {481, 361},
         {{100, 100}, {100, 100}},
         {{180, 180, 60, 0}, {180, 180, 300, 0}}},
        {"a frame of zero height gets no size", {480, 360}, {{640, 0}}, {{480, 0, 0, 360}}},
        {"no frames", {480, 360}, {}, {}},
    };
    const GridInsertionInfoStrategy strategy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = FramesOf(c.frames);
        // Filled with 0, 1, 2 and so on, because the grid is expected to keep the order of the
        // input frames.
        std::vector<size_t> order(frames.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        ExpectPlacements(strategy.GetInsertionsInfo(c.background, frames), c.expected, frames, order);
    }
}

// Takes the width first, unlike the struct, so that the position can be left at its default.
FrameInsertionInfo CustomInfo(FrameWidth width, FramePosition position = FramePosition::kDefaultPosition) {
    return FrameInsertionInfo{position, width};
}

struct PipCase {
    const char* name;
    Dimensions background;
    float maximalRelativeHeight;
    FramePosition position;
    boost::optional<PictureInPictureInsertionInfoStrategy::CustomFramePositions> custom;
    std::vector<Dimensions> frames;
    // Expected, in result order, with the index of the input frame each entry is for.
    std::vector<Placement> expected;
    std::vector<size_t> order;
};

// The thumbnail height is capped at 0.3 * 720 = 216, which makes a 16:9 frame 384 wide. Two of
// them with a gap of 2 take 770, so the row starts at 1280 - 770 = 510 and ends at the right edge.
// Eight cannot keep that size: at 156x88 they take 8 * 156 + 7 * 2 = 1262 and start at 18.
TEST(PictureInPictureInsertionInfoStrategyTest, LinesThumbnailsUpAndPlacesCustomSourcesFirst) {
    const FramePosition topLeftAbsolute{OffsetType::Absolute, Anchor::TopLeft, AbsoluteOffset{20, 10}, boost::none};
    // Offsets are added to the anchored position, so negative values move a frame inwards from the
    // bottom-right corner: 1280 - 384 - 10 = 886 and 720 - 216 - 10 = 494.
    const FramePosition insetBottomRight{OffsetType::Absolute, Anchor::BottomRight, AbsoluteOffset{-10, -10},
                                         boost::none};
    const FramePosition centred{OffsetType::Relative, Anchor::Center, boost::none, RelativeOffset{0.0f, 0.0f}};
    // Custom sources leave the row and come first in the result, hence the order {1, 0}, with the
    // remaining thumbnail alone at 1280 - 384 = 896. A relative width of 0.25 gives 320x180 even
    // for a portrait frame. An absolute width of 301 is rounded to 300; its height of 225 becomes
    // 224 and centring puts it at (490, 248). An unknown width type yields a size of 0x0, so the
    // bottom-right anchor lands on (1280, 720).
    const std::vector<PipCase> cases = {
        {"two 16:9 thumbnails capped at 0.3 of the height",
         {1280, 720},
         0.3f,
         FramePosition::kDefaultPosition,
         boost::none,
         {{640, 360}, {640, 360}},
         {{384, 216, 510, 504}, {384, 216, 896, 504}},
         {0, 1}},
        {"eight thumbnails shrink to fit the width",
         {1280, 720},
         0.3f,
         FramePosition::kDefaultPosition,
         boost::none,
         std::vector<Dimensions>(8, Dimensions{640, 360}),
         {{156, 88, 18, 632},
          {156, 88, 176, 632},
          {156, 88, 334, 632},
          {156, 88, 492, 632},
          {156, 88, 650, 632},
          {156, 88, 808, 632},
          {156, 88, 966, 632},
          {156, 88, 1124, 632}},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"row at an absolute offset from the top-left corner",
         {1280, 720},
         0.3f,
         topLeftAbsolute,
         boost::none,
         {{640, 360}},
         {{384, 216, 20, 10}},
         {0}},
        {"negative absolute offset from the bottom-right corner insets the row",
         {1280, 720},
         0.3f,
         insetBottomRight,
         boost::none,
         {{640, 360}},
         {{384, 216, 886, 494}},
         {0}},
        {"relative custom width takes the background's aspect, drawn before the row",
         {1280, 720},
         0.3f,
         FramePosition::kDefaultPosition,
         PictureInPictureInsertionInfoStrategy::CustomFramePositions{
             {pipeline::PayloadIdentifier(101),
              CustomInfo(FrameWidth{FrameWidthType::Relative, 0.25f, boost::none}, topLeftAbsolute)}},
         {{640, 360}, {480, 640}},
         {{320, 180, 20, 10}, {384, 216, 896, 504}},
         {1, 0}},
        {"absolute custom width keeps the frame's aspect",
         {1280, 720},
         0.3f,
         FramePosition::kDefaultPosition,
         PictureInPictureInsertionInfoStrategy::CustomFramePositions{
             {pipeline::PayloadIdentifier(100),
              CustomInfo(FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{301}}, centred)}},
         {{640, 480}},
         {{300, 225 & ~1, 490, 248}},
         {0}},
        {"unknown width type gives an empty size",
         {1280, 720},
         0.3f,
         FramePosition::kDefaultPosition,
         PictureInPictureInsertionInfoStrategy::CustomFramePositions{
             {pipeline::PayloadIdentifier(100),
              CustomInfo(FrameWidth{static_cast<FrameWidthType>(7), 0.5f, uint64_t{100}})}},
         {{640, 480}},
         {{0, 0, 1280, 720}},
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureInPictureInsertionInfoStrategy strategy(c.maximalRelativeHeight, c.position, c.custom);
        const auto frames = FramesOf(c.frames);
        ExpectPlacements(strategy.GetInsertionsInfo(c.background, frames), c.expected, frames, c.order);
    }
}

TEST(PictureInPictureInsertionInfoStrategyTest, CornerFollowsAnchorsAndOffsets) {
    struct CornerCase {
        const char* name;
        Dimensions frame;
        FramePosition position;
        int32_t x;
        int32_t y;
    };
    const Dimensions background{100, 50};
    // Leaves the absolute offset unset, so the cases built with it depend on the relative offset
    // alone.
    const auto relative = [](Anchor anchor, float x, float y) {
        return FramePosition{OffsetType::Relative, anchor, boost::none, RelativeOffset{x, y}};
    };
    // The anchor divides the free space, here 100 - 20 = 80 by 50 - 10 = 40, so the centre is at
    // (40, 20). A relative offset adds a fraction of the same space: 0.25 and 0.5 give (20, 20). A
    // frame of 103x53 leaves -3 in both directions, and half of that truncates to -1. With 99x49
    // the free space is 1, and offsets of 0.5 and -0.5 round to 1 and -1. An offset that does not
    // match its type is ignored, leaving only the anchor.
    const std::vector<CornerCase> cases = {
        {"top left", {20, 10}, relative(Anchor::TopLeft, 0, 0), 0, 0},
        {"top center", {20, 10}, relative(Anchor::TopCenter, 0, 0), 40, 0},
        {"top right", {20, 10}, relative(Anchor::TopRight, 0, 0), 80, 0},
        {"center left", {20, 10}, relative(Anchor::CenterLeft, 0, 0), 0, 20},
        {"center", {20, 10}, relative(Anchor::Center, 0, 0), 40, 20},
        {"center right", {20, 10}, relative(Anchor::CenterRight, 0, 0), 80, 20},
        {"bottom left", {20, 10}, relative(Anchor::BottomLeft, 0, 0), 0, 40},
        {"bottom center", {20, 10}, relative(Anchor::BottomCenter, 0, 0), 40, 40},
        {"bottom right", {20, 10}, relative(Anchor::BottomRight, 0, 0), 80, 40},
        {"odd negative free space truncates toward zero", {103, 53}, relative(Anchor::Center, 0, 0), -1, -1},
        {"relative offset rounds halves away from zero", {99, 49}, relative(Anchor::TopLeft, 0.5f, -0.5f), 1, -1},
        {"relative offset is a fraction of the free space", {20, 10}, relative(Anchor::TopLeft, 0.25f, 0.5f), 20, 20},
        {"huge relative offset saturates", {20, 10}, relative(Anchor::TopLeft, 1e30f, -1e30f), INT32_MAX, INT32_MIN},
        {"unknown anchor starts at the origin", {20, 10}, relative(static_cast<Anchor>(9), 0.5f, 0.5f), 40, 20},
        {"relative type without its offset stays at the anchor",
         {20, 10},
         FramePosition{OffsetType::Relative, Anchor::BottomRight, AbsoluteOffset{5, 5}, boost::none},
         80,
         40},
        {"unknown offset type uses the anchor alone",
         {20, 10},
         FramePosition{static_cast<OffsetType>(3), Anchor::TopRight, AbsoluteOffset{5, 5}, RelativeOffset{1, 1}},
         80,
         0},
    };
    const PictureInPictureInsertionInfoStrategy strategy(0.3f, FramePosition::kDefaultPosition, boost::none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is passed in with the call, so the default position given to the
        // constructor does not affect these results.
        const auto corner = strategy.GetForegroundFramesTopLeftCorner(background, c.frame, c.position);
        EXPECT_EQ(corner.x, c.x);
        EXPECT_EQ(corner.y, c.y);
    }
}

TEST(PictureInPictureInsertionInfoStrategyTest, PrintsPositionsWidthsAndUnknownValues) {
    // Generic, so the same helper prints enums, positions and whole strategies through their
    // stream operators.
    const auto print = [](const auto& value) {
        std::ostringstream stream;
        stream << value;
        return stream.str();
    };
    EXPECT_EQ(print(FramePosition::kDefaultPosition),
              "FramePosition[type=Relative, anchor=BottomRight, offset=RelativeOffset[x=0, y=0]]");
    EXPECT_EQ(print(FramePosition{OffsetType::Absolute, Anchor::TopCenter, AbsoluteOffset{-3, 4}, boost::none}),
              "FramePosition[type=Absolute, anchor=TopCenter, offset=AbsoluteOffset[x=-3, y=4]]");
    // The offset printed is the one that belongs to the type. An absolute position that holds only
    // a relative offset therefore shows N/A.
    EXPECT_EQ(print(FramePosition{OffsetType::Absolute, Anchor::Center, boost::none, RelativeOffset{}}),
              "FramePosition[type=Absolute, anchor=Center, offset=N/A]");
    // Values outside an enum print their number with the qualified type name, so an unexpected
    // value can still be recognised in a log.
    EXPECT_EQ(print(static_cast<Anchor>(12)), "[Unknown tavrin::media::video::Anchor=12]");
    EXPECT_EQ(print(static_cast<OffsetType>(2)), "[Unknown tavrin::media::video::OffsetType=2]");
    EXPECT_EQ(print(static_cast<FrameWidthType>(5)), "[Unknown tavrin::media::video::FrameWidthType=5]");

    // Without custom positions the text leaves out the customFramePositions part altogether.
    const PictureInPictureInsertionInfoStrategy plain(0.33f, FramePosition::kDefaultPosition, boost::none);
    EXPECT_EQ(print(plain),
              "PictureInPictureInsertionInfoStrategy[maximalRelativeHeight=0.33, foregroundFramesPosition="
              "FramePosition[type=Relative, anchor=BottomRight, offset=RelativeOffset[x=0, y=0]]]");
    // The entries are listed as 9 and then 3 but print as 3 and then 9, so the output follows the
    // identifiers and not the order of insertion. The relative width has no value and prints as
    // N/A.
    const PictureInPictureInsertionInfoStrategy custom(
        0.3f, FramePosition::kDefaultPosition,
        PictureInPictureInsertionInfoStrategy::CustomFramePositions{
            {pipeline::PayloadIdentifier(9),
             CustomInfo(FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}})},
            {pipeline::PayloadIdentifier(3),
             CustomInfo(FrameWidth{FrameWidthType::Relative, boost::none, boost::none})}});
    EXPECT_EQ(print(custom),
              "PictureInPictureInsertionInfoStrategy[maximalRelativeHeight=0.3, foregroundFramesPosition="
              "FramePosition[type=Relative, anchor=BottomRight, offset=RelativeOffset[x=0, y=0]], "
              "customFramePositions=[[ssrc=3, framePosition=FrameInsertionInfo[position=FramePosition[type=Relative, "
              "anchor=BottomRight, offset=RelativeOffset[x=0, y=0]], width=FrameWidth[type=Relative, width=N/A]]]"
              "[ssrc=9, framePosition=FrameInsertionInfo[position=FramePosition[type=Relative, anchor=BottomRight, "
              "offset=RelativeOffset[x=0, y=0]], width=FrameWidth[type=Absolute, width=64]]]]]");
    EXPECT_EQ(print(GridInsertionInfoStrategy()), "GridInsertionInfoStrategy[]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
