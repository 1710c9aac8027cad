/*
 * Checks the generated video of the strobe and single-colour providers: time stamps, payload
 * fields and the exact bytes of the I420 planes. A factory makes a provider from dimensions and a
 * rational frame duration, and each GetNextFrame call returns the next numbered frame. Time comes
 * from a clock that the tests move by hand; the first frame's reading sets the base from which
 * later time stamps are counted. Colours are compared with fixed samples and with ffmpeg's
 * conversion, so ffmpeg has to be runnable.
 */
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/IPayloadProvider.h"
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaDurationRational;
using pipeline::video::Dimensions;
using std::chrono::microseconds;

// Copies the media data out so that whole frames can be compared as vectors.
std::vector<uint8_t> SyntheticVideoPayloadProvidersBytesOf(const pipeline::Payload& payload) {
    const auto& data = payload.GetMediaData();
    std::vector<uint8_t> bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

// A frame duration in microseconds as an exact fraction: 50000/3 is 16666.67 us, or 60 frames per
// second, which no whole number of microseconds expresses.
MediaDurationRational Duration(int64_t numerator, int64_t denominator) {
    return MediaDurationRational(math::Rational(numerator, denominator));
}

class SyntheticVideoPayloadProvidersTest : public ::testing::Test {
protected:
    // The factory is a temporary, so the provider it returns outlives it. The provider reads the
    // fixture's clock, as do all others made by these two helpers in the same test.
    std::shared_ptr<IPayloadProvider> Strobe(Dimensions dimensions, MediaDurationRational duration) const {
        return StrobeVideoPayloadProviderFactory(drawingPrimitiveFactory_, payloadFactory_, bufferFactory_, clock_)
            .CreatePayloadProvider(dimensions, duration, pipeline::PayloadIdentifier(7),
                                   pipeline::MediaProtocol::kI420);
    }
    // Requests NV12 while the strobe helper requests I420. The byte checks below still expect
    // separate U and V planes from it.
    std::shared_ptr<IPayloadProvider> SingleColor(RgbColor color, Dimensions dimensions,
                                                  MediaDurationRational duration) const {
        return SingleColorVideoPayloadProviderFactory(color, drawingPrimitiveFactory_, payloadFactory_, bufferFactory_,
                                                      clock_)
            .CreatePayloadProvider(dimensions, duration, pipeline::PayloadIdentifier(7),
                                   pipeline::MediaProtocol::kNv12);
    }

    const std::shared_ptr<DrawingPrimitiveFactory> drawingPrimitiveFactory_ =
        std::make_shared<DrawingPrimitiveFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    // Starts at 0 and is moved on by the tests through Advance, so readings do not depend on how
    // long a test takes.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(0);
};

// Time stamps follow the exact frame duration from the first frame's clock reading, whatever the
// times of the later calls; the local time stamps are the readings themselves.
TEST_F(SyntheticVideoPayloadProvidersTest, FramesCarryExactRationalTimeStampsNumberedFromZero) {
    struct Case {
        std::string name;
        MediaDurationRational duration;
        std::vector<int64_t> timeStamps;
        int64_t roundedDuration;
    };
    // Each stamp is n times the exact duration, rounded only at the end. At 60 fps frame 2 is
    // 33333.33 and gives 33333, whereas adding the rounded 16667 twice would give 33334.
    const Case cases[] = {
        {"60 fps",
         pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(60)),
         {0, 16667, 33333, 50000},
         16667},
        {"24 fps", Duration(125000, 3), {0, 41667, 83333, 125000}, 41667},
        {"30 fps", Duration(100000, 3), {0, 33333, 66667, 100000}, 33333},
    };
    // The clock reads 0, 3, 50003 and 50004 us at the four calls. Frame 1 is thus fetched at 3 us
    // but stamped 16667, which keeps media time apart from the time of the call.
    const std::vector<int64_t> callGaps = {0, 3, 50000, 1};
    for (const auto& c : cases) {
        for (const bool strobe : {true, false}) {
            // Every provider gets a new clock, because the time base is the first reading: a clock
            // left over from the previous round would shift all expected time stamps.
            const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
            const auto provider =
                strobe ? StrobeVideoPayloadProviderFactory(drawingPrimitiveFactory_, payloadFactory_, bufferFactory_,
                                                           clock)
                             .CreatePayloadProvider({8, 8}, c.duration, pipeline::PayloadIdentifier(7),
                                                    pipeline::MediaProtocol::kI420)
                       : SingleColorVideoPayloadProviderFactory(RgbColor::kBlack, drawingPrimitiveFactory_,
                                                                payloadFactory_, bufferFactory_, clock)
                             .CreatePayloadProvider({8, 8}, c.duration, pipeline::PayloadIdentifier(7),
                                                    pipeline::MediaProtocol::kI420);
            int64_t now = 0;
            for (size_t n = 0; n < c.timeStamps.size(); ++n) {
                clock->Advance(microseconds(callGaps[n]));
                now += callGaps[n];
                const auto frame = provider->GetNextFrame();
                const std::string at = c.name + (strobe ? " strobe" : " single colour") + " frame " + std::to_string(n);
                EXPECT_EQ(frame->GetTimeStamp().count(), c.timeStamps[n]) << at;
                EXPECT_EQ(frame->GetLocalTimeStamp().count(), now) << at;
                // The segment start follows the clock reading of the call too, not the computed
                // time stamp.
                EXPECT_EQ(frame->GetSegmentStartTimeStamp().count(), now) << at;
                EXPECT_EQ(frame->GetDuration().count(), c.roundedDuration) << at;
                EXPECT_EQ(frame->GetSequenceNumber(), n) << at;
            }
        }
    }
}

TEST_F(SyntheticVideoPayloadProvidersTest, TheTimeBaseStartsAtTheFirstFramesClockReadingAndNeverDrifts) {
    // Moves the clock off zero before the first frame, so that the base shows up in the result. It
    // then stands still, and the time stamps advance by frame count alone.
    clock_->Advance(microseconds(1000000));
    const auto provider = SingleColor(RgbColor::kWhite, {2, 2}, Duration(50000, 3));
    std::shared_ptr<pipeline::Payload> frame;
    // The bound is inclusive: 3001 frames are fetched, and the one kept has index 3000.
    for (int n = 0; n <= 3000; ++n) {
        frame = provider->GetNextFrame();
    }
    // 3000 frames of 50000/3 us are exactly 50 s: rounding each frame would have drifted by 1 ms.
    EXPECT_EQ(frame->GetTimeStamp().count(), 1000000 + 50000000);
}

TEST_F(SyntheticVideoPayloadProvidersTest, FramesAreI420VideoWithTheProvidersIdentifierAndDimensions) {
    const auto frame = SingleColor(RgbColor::kBlack, {64, 48}, Duration(50000, 3))->GetNextFrame();
    EXPECT_EQ(frame->GetMediaType(), pipeline::MediaType::kVideo);
    EXPECT_EQ(frame->GetMediaProtocol(), pipeline::MediaProtocol::kI420);  // the NV12 asked for is ignored
    EXPECT_EQ(frame->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kCapture);
    EXPECT_EQ(frame->GetRtpTimeStamp(), 0u);
    EXPECT_EQ(frame->GetMarker(), pipeline::MediaMarker::kNone);
    EXPECT_EQ(frame->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kNone);
    EXPECT_EQ(frame->GetPayloadIdentifier(), pipeline::PayloadIdentifier(7));
    const auto& info = frame->GetPayloadInfo().GetVideoInfo();
    EXPECT_EQ(info.displayDimensions, (Dimensions{64, 48}));
    EXPECT_EQ(info.storageDimensions, (Dimensions{64, 48}));
    // The payload's sequence number counts the frames; the frame number in the video info stays at
    // -1.
    EXPECT_EQ(info.frameNumber, -1);
    EXPECT_EQ(info.sourceDeviceFacingMode, pipeline::SourceDeviceFacingMode::kUndefined);
    EXPECT_EQ(info.interlacingMode, pipeline::video::InterlacingMode::kProgressive);
}

TEST_F(SyntheticVideoPayloadProvidersTest, SingleColorFramesFillEveryPlane) {
    struct Case {
        Dimensions dimensions;
        RgbColor color;
        size_t lumaSize, chromaSize;
        uint8_t y, u, v;
    };
    // Chroma dimensions round up: 5x3 has 15 luma samples and 3 * 2 = 6 in each chroma plane,
    // where plain halving would give 2 * 1. Black is 16 in luma and 128 in chroma, as limited
    // range demands.
    const Case cases[] = {
        {{64, 48}, RgbColor::kBlack, 3072, 768, 16, 128, 128},
        {{5, 3}, RgbColor::kBlack, 15, 6, 16, 128, 128},
        {{5, 3}, {255, 0, 0}, 15, 6, 82, 90, 240},
    };
    for (const auto& c : cases) {
        const auto bytes = SyntheticVideoPayloadProvidersBytesOf(
            *SingleColor(c.color, c.dimensions, Duration(50000, 3))->GetNextFrame());
        // The planes follow one another as Y, U, V without row padding, so three runs of equal
        // bytes describe the whole frame. A swap of U and V would show with red, where they are 90
        // and 240.
        std::vector<uint8_t> expected(c.lumaSize, c.y);
        expected.insert(expected.end(), c.chromaSize, c.u);
        expected.insert(expected.end(), c.chromaSize, c.v);
        EXPECT_EQ(bytes, expected) << c.dimensions << " " << c.color;
    }
}

// ffmpeg's own RGB to limited-range BT.601 conversion (integer arithmetic, so within 1 of the exact
// formula) of a solid colour is the independent reference for the frames' bytes and plane layout.
TEST_F(SyntheticVideoPayloadProvidersTest, SingleColorFramesMatchFfmpegsConversionOfTheSameColour) {
    const RgbColor colors[] = {RgbColor::kBlack, RgbColor::kWhite, {128, 128, 128}, {255, 0, 0},
                               {0, 255, 0},      {0, 0, 255},      {128, 243, 31},  {255, 0, 255}};
    for (const auto& color : colors) {
        char hex[16];
        // Gives ffmpeg the colour as 0xRRGGBB, so (128, 243, 31) becomes 0x80F31F. That is eight
        // characters and the terminator, well within the array.
        std::snprintf(hex, sizeof(hex), "0x%02X%02X%02X", color.red, color.green, color.blue);
        const auto reference = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", std::string("color=c=") + hex + ":s=8x4", "-frames:v",
             "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
        ASSERT_EQ(reference.exitCode, 0) << reference.errors;
        const auto bytes =
            SyntheticVideoPayloadProvidersBytesOf(*SingleColor(color, {8, 4}, Duration(50000, 3))->GetNextFrame());
        // An 8x4 picture takes 32 + 8 + 8 = 48 bytes on both sides. The assertion has to come
        // before the loop, which indexes ffmpeg's output by the length of ours.
        ASSERT_EQ(bytes.size(), reference.output.size()) << color;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The cast undoes a signed char, and both operands are promoted to int, so the
            // difference can be negative without wrapping. Rounding explains the tolerance: the
            // exact luma of pure red is 81.48, which one method may turn into 81 and another into
            // 82.
            EXPECT_LE(std::abs(bytes[i] - static_cast<uint8_t>(reference.output[i])), 1)
                << color << " byte " << i << ": " << int(bytes[i]) << " against ffmpeg's "
                << int(static_cast<uint8_t>(reference.output[i]));
        }
    }
}

// Every rectangle is larger than a 4 x 4 frame, so only the background shows, in the colour of sweep
// counter 0, (128, 243, 31).
TEST_F(SyntheticVideoPayloadProvidersTest, AStrobeFrameTooSmallForItsRectanglesShowsTheSweepingBackground) {
    const auto bytes = SyntheticVideoPayloadProvidersBytesOf(*Strobe({4, 4}, Duration(50000, 3))->GetNextFrame());
    // A 4x4 frame has 16 luma samples and 2x2 in each chroma plane. The values 174, 52 and 93 are
    // the background colour in Y, U and V.
    std::vector<uint8_t> expected(16, 174);
    expected.insert(expected.end(), 4, 52);
    expected.insert(expected.end(), 4, 93);
    EXPECT_EQ(bytes, expected);
}

TEST_F(SyntheticVideoPayloadProvidersTest, StrobeRectanglesPaintInOrderOverTheBackground) {
    const auto bytes = SyntheticVideoPayloadProvidersBytesOf(*Strobe({64, 48}, Duration(50000, 3))->GetNextFrame());
    // 64 * 48 * 3 / 2 bytes. The luma plane comes first with a stride of 64, so row r and column c
    // are found at r * 64 + c.
    ASSERT_EQ(bytes.size(), 4608u);
    // Yellow 20 x 20 moved to (5, 1) covers (row 3, column 6); magenta 40 x 10 at (1, 6) is drawn later
    // and covers (row 7, column 2).
    EXPECT_EQ(bytes[3 * 64 + 6], 210);
    // Column 2 lies left of the yellow square and row 3 above the magenta bar, so each sample
    // falls in just one of the two. Luma is 210 for yellow and 107 for magenta, against 174 for
    // the background.
    EXPECT_EQ(bytes[7 * 64 + 2], 107);
}

// Frame n depends on n alone, so a receiver can regenerate any frame and compare.
TEST_F(SyntheticVideoPayloadProvidersTest, TwoStrobeProvidersDrawTheSameFrameN) {
    // The two providers run at 60 and 30 frames per second, so equal pictures also show that the
    // drawing depends on the frame's index and not on its time stamp.
    const auto first = Strobe({160, 120}, Duration(50000, 3));
    const auto second = Strobe({160, 120}, Duration(100000, 3));
    std::vector<uint8_t> previous;
    for (int n = 0; n < 40; ++n) {
        const auto bytes = SyntheticVideoPayloadProvidersBytesOf(*first->GetNextFrame());
        EXPECT_EQ(bytes, SyntheticVideoPayloadProvidersBytesOf(*second->GetNextFrame())) << "frame " << n;
        // The previous frame starts out empty, so this holds trivially for frame 0 and begins to
        // test the animation at frame 1.
        EXPECT_NE(bytes, previous) << "frame " << n << " repeats the one before";
        previous = bytes;
    }
}

TEST_F(SyntheticVideoPayloadProvidersTest, ColorSpaceEnsuringFactoryPassesI420FramesUnchanged) {
    // Wraps the single-colour factory behind the same CreatePayloadProvider call. The frames
    // inside are I420 already, which is also the format requested, so there is nothing to convert.
    const ColorSpaceEnsuringVideoPayloadProviderFactory factory(
        std::make_shared<SingleColorVideoPayloadProviderFactory>(RgbColor::kBlack, drawingPrimitiveFactory_,
                                                                 payloadFactory_, bufferFactory_, clock_),
        bufferFactory_, payloadFactory_, nullptr);
    const auto frame = factory
                           .CreatePayloadProvider({4, 2}, Duration(50000, 3), pipeline::PayloadIdentifier(7),
                                                  pipeline::MediaProtocol::kI420)
                           ->GetNextFrame();
    EXPECT_EQ(frame->GetMediaProtocol(), pipeline::MediaProtocol::kI420);
    // A 4x2 picture has 8 luma samples and 2 x 1 in each chroma plane, 12 bytes in all.
    EXPECT_EQ(SyntheticVideoPayloadProvidersBytesOf(*frame),
              (std::vector<uint8_t>{16, 16, 16, 16, 16, 16, 16, 16, 128, 128, 128, 128}));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
