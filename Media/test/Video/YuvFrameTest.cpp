/*
 * Checks the arithmetic that lays out 4:2:0 pictures in one buffer: the plane heights, widths and
 * sizes, and the addresses of pixels inside them. CalculateYuv420PlaneDimensions works out a
 * layout from format and size, and the plane calls then read that layout instead of the picture.
 * Expected values come from tables worked out by hand and, for the total size, from the number of
 * bytes ffmpeg writes. The tests share no state, and bad formats or plane indices must fail with a
 * message that tells which one was meant.
 */
#include "Media/Video/YuvFrame.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using Counts = std::vector<uint64_t>;

// Puts a layout into the column order of the table below, heights, widths, sizes and total, so
// that one comparison covers all ten values and a failure prints them together.
Counts Flatten(const YuvDimensions& d) {
    return {d.planeHeights[0], d.planeHeights[1], d.planeHeights[2], d.planeWidths[0], d.planeWidths[1],
            d.planeWidths[2],  d.planeSizes[0],   d.planeSizes[1],   d.planeSizes[2],  d.totalSize};
}

TEST(YuvFrameTest, PlanarLayoutsRoundChromaUpAndNeverLuma) {
    struct Case {
        MediaProtocol protocol;
        size_t width;
        size_t height;
        Counts heightsWidthsSizesTotal;
    };
    // I420 at 5x3 has chroma planes of 3x2, so 15 + 6 + 6 = 27 bytes. NV12 keeps both chroma parts
    // in one plane with rows of 2 * 3 = 6 bytes, so 15 + 12 gives the same total, and its third
    // plane is zero. Widths are thus bytes, not pixels. An empty picture gives zeros, not a
    // failure.
    const Case cases[] = {
        {MediaProtocol::kI420, 5, 3, {3, 2, 2, 5, 3, 3, 15, 6, 6, 27}},
        {MediaProtocol::kNv12, 5, 3, {3, 2, 0, 5, 6, 0, 15, 12, 0, 27}},
        {MediaProtocol::kI420, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 3}},
        {MediaProtocol::kNv12, 1, 1, {1, 1, 0, 1, 2, 0, 1, 2, 0, 3}},
        {MediaProtocol::kYv12, 1281, 721, {721, 361, 361, 1281, 641, 641, 923601, 231401, 231401, 1386403}},
        {MediaProtocol::kNv21, 1280, 720, {720, 360, 0, 1280, 1280, 0, 921600, 460800, 0, 1382400}},
        {MediaProtocol::kI420, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MediaProtocol::kNv12, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto d = YuvFrame::CalculateYuv420PlaneDimensions(c.protocol, c.width, c.height);
        EXPECT_EQ(Flatten(d), c.heightsWidthsSizesTotal) << c.protocol << " " << c.width << "x" << c.height;
        for (size_t plane = 0; plane < 3; ++plane) {
            // Rows have no padding, so width and stride agree. Plane 2 is also asked of the
            // two-plane formats, where it is accepted and gives zero.
            EXPECT_EQ(YuvFrame::GetPlaneWidth(plane, d), YuvFrame::GetPlaneRowStride(plane, d));
            EXPECT_EQ(YuvFrame::GetPlaneHeight(plane, d), d.planeHeights[plane]);
        }
    }
}

TEST(YuvFrameTest, TotalSizesMatchTheRawFramesFfmpegWrites) {
    struct Case {
        MediaProtocol protocol;
        const char* ffmpegFormat;
        size_t width;
        size_t height;
    };
    const Case cases[] = {
        {MediaProtocol::kI420, "yuv420p", 1281, 721}, {MediaProtocol::kI420, "yuv420p", 5, 3},
        {MediaProtocol::kNv12, "nv12", 5, 3},         {MediaProtocol::kNv21, "nv21", 641, 359},
        {MediaProtocol::kNv12, "nv12", 1, 1},         {MediaProtocol::kI420, "yuv420p", 320, 240},
    };
    for (const auto& c : cases) {
        // The picture's content does not matter: raw video goes to standard output, and its length
        // is the frame size. NV21 at 641x359 takes 230119 + 642 * 180 = 345679 bytes.
        const auto result = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x64,format=rgb24", "-frames:v", "1",
             "-vf", "scale=" + std::to_string(c.width) + ":" + std::to_string(c.height) + ",format=" + c.ffmpegFormat,
             "-f", "rawvideo", "-"});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(YuvFrame::CalculateYuv420PlaneDimensions(c.protocol, c.width, c.height).totalSize,
                  result.output.size())
            << c.ffmpegFormat << " " << c.width << "x" << c.height;
    }
}

TEST(YuvFrameTest, PixelSizesAndPlaneCountsPerFormat) {
    EXPECT_EQ(YuvFrame::GetNumberOfPlanes(MediaProtocol::kI420), 3u);
    EXPECT_EQ(YuvFrame::GetNumberOfPlanes(MediaProtocol::kYv12), 3u);
    EXPECT_EQ(YuvFrame::GetNumberOfPlanes(MediaProtocol::kNv12), 2u);
    EXPECT_EQ(YuvFrame::GetNumberOfPlanes(MediaProtocol::kNv21), 2u);
    // Without a plane index the call is for packed formats. UYVY and YUY2 store two pixels in four
    // bytes, hence 2.
    EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(MediaProtocol::kUyvy), 2u);
    EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(MediaProtocol::kYuy2), 2u);
    for (const auto protocol :
         {MediaProtocol::kBgra, MediaProtocol::kRgba, MediaProtocol::kArgb, MediaProtocol::kAbgr}) {
        EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(protocol), 4u) << protocol;
    }
    // Planar formats need the plane index: a sample takes one byte, except in the interleaved
    // plane of NV12 and NV21, where a chroma pair takes two.
    EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(MediaProtocol::kI420, 2), 1u);
    EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(MediaProtocol::kNv12, 0), 1u);
    EXPECT_EQ(YuvFrame::GetPixelSizeInBytes(MediaProtocol::kNv21, 1), 2u);
}

TEST(YuvFrameTest, FailuresNameTheFormatOrPlane) {
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, 4, 4);
    // 4x4 in I420 fills 16 + 4 + 4 = 24 bytes.
    const uint8_t frame[24] = {};
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Messages are matched in part, and fragments that stop at a bracket leave the printed format
    // name open. The address call names index 3 even when asked for plane 7.
    const Case cases[] = {
        {[] { YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kUyvy, 2, 2); },
         "] is not a supported planar YUV format"},
        {[&] { YuvFrame::GetPlaneHeight(3, i420); }, "Invalid YUV plane index [3]"},
        {[&] { YuvFrame::GetPlaneWidth(4, i420); }, "Invalid YUV plane index [4]"},
        {[&] { YuvFrame::GetPlaneRowStride(3, i420); }, "Invalid YUV plane index [3]"},
        {[&] { YuvFrame::GetPlaneAddressWithOffset(3, frame, i420, 0, 0); }, "Invalid YUV plane index [3]"},
        {[&] { YuvFrame::GetPlaneAddressWithOffset(7, frame, i420, 0, 0); }, "Invalid YUV plane index [3]"},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kNv12); }, "Cannot obtain pixel size for planar format ["},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kV210); }, "Don't know pixel size for format ["},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kH264); }, "Don't know pixel size for format ["},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kNv12, 2); }, "Invalid plane index [2] for format ["},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kI420, 3); }, "Invalid plane index [3] for format ["},
        {[] { YuvFrame::GetPixelSizeInBytes(MediaProtocol::kBgra, 0); },
         "Cannot obtain pixel size for non-planar format ["},
        {[] { YuvFrame::GetNumberOfPlanes(MediaProtocol::kYuy2); }, "] is not a planar format"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(tavrin::test::FailureOf(c.call).find(c.message), std::string::npos)
            << c.message << " got " << tavrin::test::FailureOf(c.call);
    }
}

TEST(YuvFrameTest, PlaneAddressesHalveChromaOffsetsAndStayInsideTheInterleavedPlane) {
    std::vector<uint8_t> frame(640 * 480 * 2);
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kI420, 640, 480);
    const uint8_t* base = frame.data();
    // Luma offsets are used as they are. In the I420 chroma plane 3 and 5 become 2 and 3, halves
    // rounded up, while the NV12 loop below expects them rounded down.
    EXPECT_EQ(YuvFrame::GetPlaneAddressWithOffset(0, base, i420, 3, 5), base + 640 * 5 + 3);
    EXPECT_EQ(YuvFrame::GetPlaneAddressWithOffset(1, base, i420, 3, 5), base + 640 * 480 + 320 * 3 + 2);
    EXPECT_EQ(YuvFrame::GetPlaneAddressWithOffset(2, base, i420, 0, 0), base + 640 * 480 + 320 * 240);

    // Every pixel of odd and even NV12 frames maps to the first byte of its chroma pair inside plane 1.
    for (const auto& size : {std::make_pair(6u, 4u), std::make_pair(5u, 3u)}) {
        const auto nv12 = YuvFrame::CalculateYuv420PlaneDimensions(MediaProtocol::kNv12, size.first, size.second);
        const uint8_t* plane1 = base + nv12.planeSizes[0];
        for (size_t y = 0; y < size.second; ++y) {
            for (size_t x = 0; x < size.first; ++x) {
                const auto* address =
                    static_cast<const uint8_t*>(YuvFrame::GetPlaneAddressWithOffset(1, base, nv12, x, y));
                // Rows and pairs are halved downwards, then a pair counts two bytes. In the 5x3
                // frame the pixel at 4,2 maps to 6 * 1 + 2 * 2 = 10.
                EXPECT_EQ(address, plane1 + nv12.planeWidths[1] * (y / 2) + 2 * (x / 2)) << x << "," << y;
                // The second byte of the pair must fit too: offsets 10 and 11 are the last of the
                // 12 bytes in the 5x3 frame's plane 1.
                EXPECT_LT(address + 1, plane1 + nv12.planeSizes[1]) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
