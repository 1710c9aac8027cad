/*
 * Checks the copying of a planar picture out of a native frame into an image with tightly packed
 * rows. A picture with position-coded bytes is wrapped in a sample buffer, turned into a native
 * frame by the bridge and read back, so a byte from the wrong plane, row or column shows up as a
 * wrong number. The same path is then taken by frames that hold no planar picture, which must be
 * refused, and by a picture without a valid time, which must still be read.
 */
#include "Media/Platform/Apple/NativeFrameImage.h"

#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

// A picture whose every sample says where it is: plane * 100 + row * 10 + byte of the row.
std::shared_ptr<PixelBuffer> Numbered(uint32_t format, size_t width, size_t height) {
    std::shared_ptr<PixelBuffer> pixels;
    EXPECT_EQ(PixelBuffer::Create(width, height, format, {}, &pixels), kNoError);
    // The plane addresses can be used only between lock and unlock; after the unlock the base
    // address is null, which the first test relies on.
    EXPECT_EQ(pixels->LockBaseAddress(0), kNoError);
    for (size_t plane = 0; plane < pixels->GetPlaneCount(); ++plane) {
        uint8_t* base = pixels->GetBaseAddressOfPlane(plane);
        for (size_t row = 0; row < pixels->GetHeightOfPlane(plane); ++row) {
            // The loop covers the full stride, so padding bytes are numbered too. A copy that took
            // padding along would put them where the next row should begin.
            for (size_t byte = 0; byte < pixels->GetBytesPerRowOfPlane(plane); ++byte) {
                // Plane 1, row 1, byte 2 becomes 112. The largest picture byte checked below is
                // 212 (plane 2, row 1, byte 2), so the cast wraps none of the compared values.
                base[row * pixels->GetBytesPerRowOfPlane(plane) + byte] =
                    static_cast<uint8_t>(plane * 100 + row * 10 + byte);
            }
        }
    }
    EXPECT_EQ(pixels->UnlockBaseAddress(0), kNoError);
    return pixels;
}

// Wraps the picture with a single timing entry, 1/30 s long, whose second field is the
// presentation time under test.
std::shared_ptr<SampleBuffer> Sample(std::shared_ptr<PixelBuffer> pixels, Time presentation) {
    return std::make_shared<SampleBuffer>(nullptr, nullptr, std::move(pixels),
                                          std::vector<SampleTimingInfo>{{MakeTime(1, 30), presentation, kTimeInvalid}},
                                          boost::none);
}

TEST(NativeFrameImageTest, CopiesEachPlaneWithoutItsRowPaddingAndThePresentationTime) {
    struct Case {
        const char* name;
        uint32_t format;
        // Bytes per row and rows of each plane read.
        std::vector<std::pair<size_t, size_t>> planes;
    };
    // For 6x4 pixels, I420 has two chroma planes of 3 bytes by 2 rows, while NV12 interleaves both
    // in one plane: 3 pairs make 6 bytes, again in 2 rows.
    const Case cases[] = {
        {"I420", kPixelFormatI420, {{6, 4}, {3, 2}, {3, 2}}},
        {"NV12", kPixelFormatNv12VideoRange, {{6, 4}, {6, 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto pixels = Numbered(test.format, 6, 4);
        // 3003 / 90000 s is 33366.67 microseconds; the 33367 expected below shows that the
        // conversion rounds to nearest and does not truncate.
        const auto sample = Sample(pixels, MakeTime(3003, 90000));
        NativeFrameImage image;
        ASSERT_TRUE(NativeFrameImage::TryRead(NativeFrameBridge::ToNativeFrame(sample.get()), &image));
        EXPECT_EQ(image.pixelFormat, test.format);
        EXPECT_EQ(image.width, 6U);
        EXPECT_EQ(image.height, 4U);
        // A fatal check, because the loop below indexes both lists by the same plane number.
        ASSERT_EQ(image.planes.size(), test.planes.size());
        for (size_t plane = 0; plane < test.planes.size(); ++plane) {
            const auto& read = image.planes[plane];
            EXPECT_EQ(read.bytesPerRow, test.planes[plane].first);
            EXPECT_EQ(read.rows, test.planes[plane].second);
            ASSERT_EQ(read.bytes.size(), read.bytesPerRow * read.rows);
            for (size_t row = 0; row < read.rows; ++row) {
                for (size_t byte = 0; byte < read.bytesPerRow; ++byte) {
                    EXPECT_EQ(read.bytes[row * read.bytesPerRow + byte], plane * 100 + row * 10 + byte)
                        << "plane " << plane << " row " << row << " byte " << byte;
                }
            }
        }
        EXPECT_TRUE(image.hasPresentationTime);
        EXPECT_EQ(image.presentationTimeMicroseconds, 33367);
        // The picture is unlocked again.
        EXPECT_EQ(pixels->GetBaseAddressOfPlane(0), nullptr);
    }
}

TEST(NativeFrameImageTest, ReadsNothingFromAFrameWithoutAPlanarPicture) {
    std::shared_ptr<PixelBuffer> packed;
    ASSERT_EQ(PixelBuffer::Create(4, 2, kPixelFormat32Bgra, {}, &packed), kNoError);
    const auto packedSample = Sample(packed, MakeTime(0, 90000));
    const auto encoded = std::make_shared<SampleBuffer>(nullptr, nullptr);
    NativeFrameImage image;
    // A marker value: the three refused reads below must leave it in the caller's image.
    image.width = 7;
    EXPECT_FALSE(NativeFrameImage::TryRead(NativeFrameBridge::ToNativeFrame(packedSample.get()), &image));
    // This sample was built without any pixel buffer, unlike the BGRA one, which has a picture but
    // no planes.
    EXPECT_FALSE(NativeFrameImage::TryRead(NativeFrameBridge::ToNativeFrame(encoded.get()), &image));
    EXPECT_FALSE(NativeFrameImage::TryRead(nullptr, &image));
    EXPECT_EQ(image.width, 7U);
}

TEST(NativeFrameImageTest, APictureWithoutAValidPresentationTimeHasNone) {
    // An invalid time does not make the read fail; it clears the flag, and the three I420 planes
    // still arrive.
    const auto sample = Sample(Numbered(kPixelFormatI420, 2, 2), kTimeInvalid);
    NativeFrameImage image;
    ASSERT_TRUE(NativeFrameImage::TryRead(NativeFrameBridge::ToNativeFrame(sample.get()), &image));
    EXPECT_FALSE(image.hasPresentationTime);
    EXPECT_EQ(image.planes.size(), 3U);
}

}  // namespace
}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
