/*
 * Composes synthetic I420 pictures and compares the results with scaled references. The strategy
 * under test is assembled from two parts: one decides where each frame goes, the other supplies
 * the background, either a blank canvas or the first input. Areas that should show a source are
 * judged by PSNR and the area around them by exact comparison, so a misplaced picture and a stray
 * write both show up. Several tests call one strategy object repeatedly, because memory reused
 * between calls could let one result spoil the next.
 */
#include "CompositionFrames.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Video/GridInsertionInfoStrategy.h"
#include "Media/Video/PictureInPictureInsertionInfoStrategy.h"
#include "Pipeline/PayloadFactory.h"
#include "PipelineTest/TestPayloads.h"
#include "Video/ReturnFirstFrameCompositionStrategy.h"
#include "Video/UseBlankStaticFrameAsBackgroundStrategy.h"
#include "Video/UseFirstFrameAsBackgroundStrategy.h"
#include "Video/YuvFrameCompositionStrategy.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::I420Picture;
using test::MakeFrame;
using test::MakePattern;
using test::PictureOf;
using test::RegionPsnr;
using test::Scaled;

// Every luma byte outside the rectangles is 0 and every chroma byte 128.
void ExpectBlackOutside(const I420Picture& picture, const std::vector<std::array<uint64_t, 4>>& rectangles) {
    // Mismatches are counted and checked once at the end, so a bad picture gives one failure
    // instead of one per sample.
    size_t wrong = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const uint64_t shift = plane == 0 ? 0 : 1;
        const uint64_t width = plane == 0 ? picture.width : picture.ChromaWidth();
        const uint64_t height = plane == 0 ? picture.height : picture.ChromaHeight();
        for (uint64_t y = 0; y < height; ++y) {
            for (uint64_t x = 0; x < width; ++x) {
                bool inside = false;
                for (const auto& r : rectangles) {
                    // Rectangles are {x, y, width, height} in luma pixels, so chroma positions are
                    // scaled up before the test. Chroma column 120 stands for luma 240, which lies
                    // outside {0, 0, 240, 180} but inside a cell starting at 240.
                    inside = inside || ((x << shift) >= r[0] && (x << shift) < r[0] + r[2] && (y << shift) >= r[1] &&
                                        (y << shift) < r[1] + r[3]);
                }
                if (!inside && picture.At(plane, x, y) != (plane == 0 ? 0 : 128)) {
                    ++wrong;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Every byte of `composed` outside the rectangles (luma pixels) equals the background's.
void ExpectBackgroundOutside(const I420Picture& composed, const I420Picture& background,
                             const std::vector<std::array<uint64_t, 4>>& rectangles) {
    // Both pictures are read at the same coordinates below, so a size mismatch must stop the
    // helper first. The fatal assertion leaves only this helper, not the calling test.
    ASSERT_EQ(composed.bytes.size(), background.bytes.size());
    size_t wrong = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const uint64_t shift = plane == 0 ? 0 : 1;
        const uint64_t width = plane == 0 ? composed.width : composed.ChromaWidth();
        const uint64_t height = plane == 0 ? composed.height : composed.ChromaHeight();
        for (uint64_t y = 0; y < height; ++y) {
            for (uint64_t x = 0; x < width; ++x) {
                bool inside = false;
                for (const auto& r : rectangles) {
                    // Here the rectangle is scaled down to the plane, with its size rounded up so
                    // that an odd edge keeps its shared chroma sample: a width of 65 covers 33
                    // chroma columns. For luma the shift is 0 and nothing changes.
                    inside = inside || (x >= (r[0] >> shift) && x < (r[0] >> shift) + ((r[2] + shift) >> shift) &&
                                        y >= (r[1] >> shift) && y < (r[1] >> shift) + ((r[3] + shift) >> shift));
                }
                if (!inside && composed.At(plane, x, y) != background.At(plane, x, y)) {
                    ++wrong;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

class YuvFrameCompositionStrategyTest : public testing::Test {
protected:
    // The canvas is a payload made once for the strategy's lifetime, so each composition has to
    // start from a blank picture again. Its dimensions fix the output size, whatever the sources
    // measure.
    std::shared_ptr<YuvFrameCompositionStrategy> Grid(pipeline::video::Dimensions background) {
        return std::make_shared<YuvFrameCompositionStrategy>(
            bufferFactory_, std::make_shared<GridInsertionInfoStrategy>(),
            std::make_shared<UseBlankStaticFrameAsBackgroundStrategy>(
                UseBlankStaticFrameAsBackgroundStrategy::CreateBackgroundPayload(bufferFactory_, payloadFactory_,
                                                                                 background)));
    }
    // The first input serves as background and sets the output size; the remaining inputs become
    // thumbnails whose height is limited to the given share of it.
    std::shared_ptr<YuvFrameCompositionStrategy> PictureInPicture(float maximalRelativeHeight = 0.3f) {
        return std::make_shared<YuvFrameCompositionStrategy>(
            bufferFactory_,
            std::make_shared<PictureInPictureInsertionInfoStrategy>(maximalRelativeHeight,
                                                                    FramePosition::kDefaultPosition, boost::none),
            std::make_shared<UseFirstFrameAsBackgroundStrategy>());
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
};

TEST_F(YuvFrameCompositionStrategyTest, GridDrawsEachSourceScaledIntoItsCellOverBlack) {
    const auto a = MakePattern(640, 480, 1);
    const auto b = MakePattern(320, 240, 2);
    const auto strategy = Grid({480, 360});
    // Twice, so the second call sees a background blanked again and scratch memory reused.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto output =
            strategy->GetFrameComposition({MakeFrame(bufferFactory_, a, 11), MakeFrame(bufferFactory_, b, 22)});
        const auto& info = output->GetPayloadInfo().GetVideoInfo();
        EXPECT_EQ(info.displayDimensions, (pipeline::video::Dimensions{480, 360}));
        EXPECT_EQ(info.frameNumber, -1);
        EXPECT_EQ(output->GetMediaProtocol(), pipeline::MediaProtocol::kI420);
        const auto composed = PictureOf(output);
        // Two sources on a 480 x 360 canvas get cells of 240 x 180 side by side, which leaves the
        // lower 180 rows black. Both sources are 4:3 like the cells, so they fill them without
        // bars. A PSNR of 99 dB leaves room for practically no deviation.
        EXPECT_GE(RegionPsnr(composed, Scaled(a, 240, 180), 0, 0), 99.0);
        EXPECT_GE(RegionPsnr(composed, Scaled(b, 240, 180), 240, 0), 99.0);
        ExpectBlackOutside(composed, {{0, 0, 240, 180}, {240, 0, 240, 180}});
    }
}

TEST_F(YuvFrameCompositionStrategyTest, PictureInPictureKeepsTheBackgroundAndDrawsThumbnailsOverIt) {
    const auto background = MakePattern(1280, 720, 3);
    const auto thumbnail = MakePattern(640, 360, 4);
    const auto backgroundFrame = MakeFrame(bufferFactory_, background, 5);
    // The thumbnail's height is 0.3 * 720 = 216, and its 16:9 shape makes the width 384. Flush to
    // the corner, it starts at x = 1280 - 384 = 896 and y = 720 - 216 = 504.
    const auto output =
        PictureInPicture()->GetFrameComposition({backgroundFrame, MakeFrame(bufferFactory_, thumbnail, 6)});
    ASSERT_NE(output, backgroundFrame);
    // A separate buffer is required because the first input doubles as background, and drawing
    // into its data would change the caller's frame.
    ASSERT_NE(output->GetMediaData(), backgroundFrame->GetMediaData());
    const auto composed = PictureOf(output);
    // The thumbnail: 384 x 216 flush in the bottom-right corner.
    EXPECT_GE(RegionPsnr(composed, Scaled(thumbnail, 384, 216), 896, 504), 99.0);
    // Everywhere else the background is copied unchanged.
    ExpectBackgroundOutside(composed, background, {{896, 504, 384, 216}});
    // The background frame itself was not drawn on.
    EXPECT_EQ(PictureOf(backgroundFrame).bytes, background.bytes);
}

// Placements are looked up by payload identifier, and frames are drawn in list order. That order
// matters: the clipped frame and the one fully outside must not stop the drawing, while the
// unscalable one must, so it comes after them and before the centred frame.
TEST_F(YuvFrameCompositionStrategyTest, ClipsFramesAtTheEdgesAndStopsAtAFrameThatCannotBeScaled) {
    const auto background = MakePattern(320, 180, 7);
    const auto inside = MakePattern(64, 36, 8);
    const auto clipped = MakePattern(64, 36, 9);
    const auto afterUnscalable = MakePattern(64, 36, 10);
    const FramePosition topLeft{OffsetType::Absolute, Anchor::TopLeft, AbsoluteOffset{0, 0}, boost::none};
    // Anchored at the top right, a 64 wide frame would start at 320 - 64 = 256; the offset of 32
    // pushes it half over the edge.
    const FramePosition overRightEdge{OffsetType::Absolute, Anchor::TopRight, AbsoluteOffset{32, 40}, boost::none};
    // At -500 a 64 x 36 frame ends at x = -436 and y = -464, so not a single pixel of it is
    // visible.
    const FramePosition outside{OffsetType::Absolute, Anchor::TopLeft, AbsoluteOffset{-500, -500}, boost::none};
    PictureInPictureInsertionInfoStrategy::CustomFramePositions custom{
        {pipeline::PayloadIdentifier(2), {topLeft, FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}}}},
        {pipeline::PayloadIdentifier(3),
         {overRightEdge, FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}}}},
        {pipeline::PayloadIdentifier(4), {outside, FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}}}},
        {pipeline::PayloadIdentifier(5), {topLeft, FrameWidth{static_cast<FrameWidthType>(9), 0.5f, boost::none}}},
        {pipeline::PayloadIdentifier(6),
         {FramePosition{OffsetType::Absolute, Anchor::Center, AbsoluteOffset{0, 0}, boost::none},
          FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}}}}};
    YuvFrameCompositionStrategy strategy(
        bufferFactory_,
        std::make_shared<PictureInPictureInsertionInfoStrategy>(0.3f, FramePosition::kDefaultPosition, custom),
        std::make_shared<UseFirstFrameAsBackgroundStrategy>());
    const auto composed = PictureOf(strategy.GetFrameComposition(
        {MakeFrame(bufferFactory_, background, 1), MakeFrame(bufferFactory_, inside, 2),
         MakeFrame(bufferFactory_, clipped, 3), MakeFrame(bufferFactory_, inside, 4),
         MakeFrame(bufferFactory_, inside, 5), MakeFrame(bufferFactory_, afterUnscalable, 6)}));
    EXPECT_GE(RegionPsnr(composed, inside, 0, 0), 99.0);
    // Placed at x = 256 + 32 = 288: only its left 32 columns are drawn.
    I420Picture visible = MakePattern(32, 36, 0);
    // Every sample of the 32 x 36 picture is overwritten with the left half of the clipped source,
    // so the pattern it was created with plays no part. The chroma planes are 16 x 18.
    for (int plane = 0; plane < 3; ++plane) {
        for (uint64_t y = 0; y < (plane == 0 ? 36u : 18u); ++y) {
            for (uint64_t x = 0; x < (plane == 0 ? 32u : 16u); ++x) {
                visible.Plane(plane)[y * visible.Stride(plane) + x] = clipped.At(plane, x, y);
            }
        }
    }
    EXPECT_GE(RegionPsnr(composed, visible, 288, 40), 99.0);
    // The 0 x 0 frame ends drawing: the centred frame after it is missing.
    EXPECT_EQ(composed.At(0, 160, 90), background.At(0, 160, 90));
    // A centred 64 x 36 frame would cover x from 128 to 191 and y from 72 to 107. The probed luma
    // point (160, 90) and its chroma counterpart (80, 45) are in the middle of that area.
    EXPECT_EQ(composed.At(1, 80, 45), background.At(1, 80, 45));
}

TEST_F(YuvFrameCompositionStrategyTest, AFrameThatCannotBeScaledLeavesTheBackgroundUnderItAndAfterIt) {
    const auto background = MakePattern(320, 180, 11);
    const auto drawn = MakePattern(64, 36, 12);
    const auto later = MakePattern(64, 36, 13);
    // I420 video whose data is shorter than its picture: it cannot be scaled.
    const auto full = MakeFrame(bufferFactory_, MakePattern(64, 36, 14), 3);
    // The builder starts from the full frame, so the shortened one still claims to be a 64 x 36
    // I420 picture with identifier 3. Such a picture takes 2304 luma and 2 * 576 chroma bytes,
    // 3456 in all, far more than the new buffer offers.
    pipeline::PayloadBuilder shortened(full);
    const auto truncated = shortened.WithMediaData(bufferFactory_->CreateBuffer(100, 100)).BuildPayload();
    // The offsets 0, 100 and 200 keep the three 64 wide frames apart, so each area shows the fate
    // of one frame alone.
    const auto at = [](int32_t x) {
        return FrameInsertionInfo{
            FramePosition{OffsetType::Absolute, Anchor::TopLeft, AbsoluteOffset{x, 0}, boost::none},
            FrameWidth{FrameWidthType::Absolute, boost::none, uint64_t{64}}};
    };
    YuvFrameCompositionStrategy strategy(
        bufferFactory_,
        std::make_shared<PictureInPictureInsertionInfoStrategy>(
            0.3f, FramePosition::kDefaultPosition,
            PictureInPictureInsertionInfoStrategy::CustomFramePositions{{pipeline::PayloadIdentifier(2), at(0)},
                                                                        {pipeline::PayloadIdentifier(3), at(100)},
                                                                        {pipeline::PayloadIdentifier(4), at(200)}}),
        std::make_shared<UseFirstFrameAsBackgroundStrategy>());
    // The second round uses the same strategy object and shows that a failed scaling leaves
    // nothing behind that disturbs the next composition.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto composed = PictureOf(
            strategy.GetFrameComposition({MakeFrame(bufferFactory_, background, 1), MakeFrame(bufferFactory_, drawn, 2),
                                          truncated, MakeFrame(bufferFactory_, later, 4)}));
        EXPECT_GE(RegionPsnr(composed, drawn, 0, 0), 99.0);
        // Only the first frame's rectangle is exempt from the comparison. The areas at x = 100 and
        // x = 200 must therefore equal the background, which covers both the truncated frame and
        // the valid one after it.
        ExpectBackgroundOutside(composed, background, {{0, 0, 64, 36}});
    }
}

TEST_F(YuvFrameCompositionStrategyTest, InvalidInputReturnsTheFirstFrameWithReports) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const auto first = MakeFrame(bufferFactory_, MakePattern(64, 36, 1), 1);
    const auto nv12 = MakeFrame(bufferFactory_, MakePattern(64, 36, 2), 2, 33333, 0, pipeline::MediaProtocol::kNv12);
    const auto audio = pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 1, 3);
    struct InvalidCase {
        const char* name;
        std::vector<std::shared_ptr<pipeline::Payload>> frames;
        const char* reason;
    };
    // The second list holds two unsuitable payloads, audio and then NV12. The audio reason is the
    // one expected, so validation stops at the first offender.
    const std::vector<InvalidCase> cases = {
        {"NV12 among I420", {first, nv12}, "Input format cannot be processed: ["},
        {"audio among video", {first, audio, nv12}, "Cannot process non-Video packets, received: ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the counts of one case do not carry over into the next.
        const ::tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(Grid({480, 360})->GetFrameComposition(c.frames), first);
        // One report gives the specific reason and one the general validation failure. A third
        // would mean that checking went on after the first bad payload.
        EXPECT_EQ(expected.Count(), 2u);
        EXPECT_EQ(expected.CountContaining(c.reason), 1u);
        EXPECT_EQ(expected.CountContaining("YuvFrameCompositionStrategy validation failed for input payload"), 1u);
    }
}

TEST_F(YuvFrameCompositionStrategyTest, EmptyListsAndTheFirstFrameStrategies) {
    // A blank canvas does not depend on the inputs, so an empty list still gives a full black 64 x
    // 48 picture. Strategies that need a first frame throw instead.
    const auto blank = PictureOf(Grid({64, 48})->GetFrameComposition({}));
    EXPECT_EQ(blank.width, 64u);
    ExpectBlackOutside(blank, {});

    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    // The message is checked as well as the type, hence the explicit try block. ADD_FAILURE is not
    // fatal, so the remaining checks still run if nothing is thrown.
    try {
        PictureInPicture()->GetFrameComposition({});
        ADD_FAILURE() << "an empty list has no first frame";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("We should have at least one input payload"), std::string::npos);
    }

    ReturnFirstFrameCompositionStrategy returnFirst;
    const auto frames = std::vector<std::shared_ptr<pipeline::Payload>>{
        MakeFrame(bufferFactory_, MakePattern(8, 8, 1), 1), MakeFrame(bufferFactory_, MakePattern(8, 8, 2), 2),
        MakeFrame(bufferFactory_, MakePattern(8, 8, 3), 3)};
    EXPECT_EQ(returnFirst.GetFrameComposition(frames), frames.front());
    try {
        returnFirst.GetFrameComposition({});
        ADD_FAILURE() << "an empty list has no first frame";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("ReturnFirstFrameCompositionStrategy empty input payloads"),
                  std::string::npos);
    }
}

TEST_F(YuvFrameCompositionStrategyTest, UpscalingAndGrowingSourcesComposeCorrectly) {
    // A small source upscaled into a large cell, then a larger source: the scratch memory must hold
    // both scaled frames, whatever order they come in.
    const auto strategy = Grid({1280, 720});
    const auto small = MakePattern(64, 36, 1);
    const auto large = MakePattern(1920, 1080, 2);
    // Each cell is 640 x 360, so the small source grows tenfold and the large one shrinks to a
    // third. Returning to the small source shows that leftovers of the larger one do not leak into
    // the picture.
    for (const auto& source : {small, large, small}) {
        const auto composed = PictureOf(strategy->GetFrameComposition(
            {MakeFrame(bufferFactory_, source, 1), MakeFrame(bufferFactory_, source, 2)}));
        EXPECT_GE(RegionPsnr(composed, Scaled(source, 640, 360), 0, 0), 99.0);
        EXPECT_GE(RegionPsnr(composed, Scaled(source, 640, 360), 640, 0), 99.0);
    }
}

TEST_F(YuvFrameCompositionStrategyTest, PrintsItsStrategies) {
    std::ostringstream stream;
    stream << *Grid({480, 360});
    // The nested strategies print themselves inside the outer text, so a change to any of their
    // formats breaks this comparison too.
    EXPECT_EQ(stream.str(),
              "YuvFrameCompositionStrategy[insertionInfoStrategy=GridInsertionInfoStrategy[], "
              "getForegroundBackgroundFramesStrategy=UseBlankStaticFrameAsBackgroundStrategy[backgroundDimensions="
              "Dimensions[width=480, height=360]]]");
    std::ostringstream pip;
    pip << UseFirstFrameAsBackgroundStrategy() << ReturnFirstFrameCompositionStrategy();
    EXPECT_EQ(pip.str(), "UseFirstFrameAsBackgroundStrategy[]ReturnFirstFrameCompositionStrategy[]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
