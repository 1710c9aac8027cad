#include "Media/Video/YuvFrame.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Video/Apple/AppleNativeFrameHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using Bytes = std::vector<uint8_t>;
namespace platform = ::tavrin::media::platform::apple;

TEST(AppleNativeFrameHelperTest, CopyPlaneCopiesTheNarrowerStrideAndMirrorsInPixelUnits) {
    struct Case {
        const char* name;
        Bytes source;
        size_t sourceStride;
        size_t destinationStride;
        size_t rows;
        size_t pixelSize;
        bool mirror;
        Bytes expected;  // the destination, 0xEE where nothing may be written
    };
    const std::vector<Case> cases{
        {"equal strides", {1, 2, 3, 4, 5, 6}, 3, 3, 2, 1, false, {1, 2, 3, 4, 5, 6}},
        {"wider destination", {1, 2, 3, 4}, 2, 3, 2, 1, false, {1, 2, 0xEE, 3, 4, 0xEE}},
        {"narrower destination", {1, 2, 3, 4, 5, 6}, 3, 2, 2, 1, false, {1, 2, 4, 5}},
        {"8-bit mirror", {1, 2, 3, 4}, 4, 4, 1, 1, true, {4, 3, 2, 1}},
        {"8-bit mirror, two rows", {1, 2, 3, 4, 5, 6}, 3, 3, 2, 1, true, {3, 2, 1, 6, 5, 4}},
        {"8-bit mirror into a narrower row", {1, 2, 3, 4}, 4, 2, 1, 1, true, {4, 3}},
        {"16-bit mirror keeps each pair", {10, 11, 20, 21}, 4, 4, 1, 2, true, {20, 21, 10, 11}},
        {"16-bit mirror into a narrower row", {10, 11, 20, 21, 30, 31}, 6, 4, 1, 2, true, {30, 31, 20, 21}},
    };
    for (const auto& c : cases) {
        Bytes destination(c.expected.size(), 0xEE);
        AppleNativeFrameHelper::CopyPlane(destination.data(), c.destinationStride, c.source.data(), 0, c.sourceStride,
                                          c.rows, c.pixelSize, c.mirror);
        EXPECT_EQ(destination, c.expected) << c.name;
    }
    // The source offset moves the first row.
    Bytes destination(2);
    const Bytes source{9, 9, 7, 8};
    AppleNativeFrameHelper::CopyPlane(destination.data(), 2, source.data(), 2, 2, 1, 1, false);
    EXPECT_EQ(destination, (Bytes{7, 8}));
}

TEST(AppleNativeFrameHelperTest, MirroringFourBytePixelsThrows) {
    Bytes destination(8);
    const Bytes source(8, 1);
    try {
        AppleNativeFrameHelper::CopyPlane(destination.data(), 8, source.data(), 0, 8, 1, 4, true);
        FAIL() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Don't know how to mirror planes with pixel size [4]"),
                  std::string::npos)
            << error.what();
    }
}

// A pixel buffer's padded rows come out packed; counts that differ or an unlocked buffer are refused.
TEST(AppleNativeFrameHelperTest, PlanarPixelBuffersAreCopiedOutPackedOrRefused) {
    platform::PixelBuffer image(1080, 7);
    ASSERT_EQ(image.LockBaseAddress(0), platform::kNoError);
    const size_t stride = image.GetBytesPerRowOfPlane(0);
    ASSERT_GT(stride, 1080u);
    for (size_t plane = 0; plane < 2; ++plane) {
        for (size_t row = 0; row < image.GetHeightOfPlane(plane); ++row) {
            std::memset(image.GetBaseAddressOfPlane(plane) + row * stride, static_cast<int>(plane * 100 + row), stride);
        }
    }
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kNv12, 1080, 7);
    Bytes packed(layout.totalSize, 0xEE);
    ASSERT_TRUE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(packed.data(), layout, pipeline::MediaProtocol::kNv12, image));
    Bytes expected;
    for (size_t row = 0; row < 7; ++row) {
        expected.insert(expected.end(), 1080, static_cast<uint8_t>(row));
    }
    for (size_t row = 0; row < 4; ++row) {
        expected.insert(expected.end(), 1080, static_cast<uint8_t>(100 + row));
    }
    EXPECT_TRUE(packed == expected);

    test::ExpectedDebugAssertions checks;
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, 1080, 7);
    Bytes other(i420.totalSize);
    EXPECT_FALSE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(other.data(), i420, pipeline::MediaProtocol::kI420, image));
    EXPECT_EQ(checks.CountContaining("Destination has [3] planes, source pixel buffer has [2]"), 1u);
    ASSERT_EQ(image.UnlockBaseAddress(0), platform::kNoError);
    EXPECT_FALSE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(packed.data(), layout, pipeline::MediaProtocol::kNv12, image));
    EXPECT_EQ(checks.CountContaining("Unable to access Pixel Buffer plane [0] base address"), 1u);
    EXPECT_EQ(image.UnlockBaseAddress(0), platform::kPixelBufferError);
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
