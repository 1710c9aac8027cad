/*
 * Fills a new pixel buffer with a pattern computed from the pixel position and frame number, then
 * wraps it with its timing. For planar formats the number is also written into the luma as light
 * and dark blocks, which ReadFrameNumber turns back into an integer. Packed formats get just the
 * ramp, so there is no number to read from them.
 */
#include "Platform/Capture/SyntheticFrameGenerator.h"

#include "Platform/Capture/PixelBuffer.h"
#include "Platform/Capture/PixelFormatType.h"

#include <cstring>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

namespace {

// The cast keeps the low 8 bits, so the ramp wraps: x 200, y 50 and frame 3 give 262, stored as 6.
uint8_t Ramp(size_t x, size_t y, uint32_t frameNumber) {
    return static_cast<uint8_t>(x + y + frameNumber * 4u);
}

// Writes the blocks from left to right over what the luma already holds, clipped to the plane.
// Frame 5 ends in binary 101, so blocks 29 and 31 are light and the others dark.
void BurnFrameNumber(uint8_t* luma, size_t bytesPerRow, size_t width, size_t height, uint32_t frameNumber) {
    const size_t rows =
        height < SyntheticFrameGenerator::kBitBlockSize ? height : SyntheticFrameGenerator::kBitBlockSize;
    for (size_t bit = 0; bit < 32; ++bit) {
        const bool one = ((frameNumber >> (31 - bit)) & 1u) != 0;
        const size_t begin = bit * SyntheticFrameGenerator::kBitBlockSize;
        // All 32 blocks need 256 pixels. A narrower picture loses the low bits: one 64 pixels wide
        // has room for the top 8 bits alone.
        if (begin >= width) {
            break;
        }
        const size_t end = begin + SyntheticFrameGenerator::kBitBlockSize < width
                               ? begin + SyntheticFrameGenerator::kBitBlockSize
                               : width;
        for (size_t y = 0; y < rows; ++y) {
            std::memset(luma + y * bytesPerRow + begin,
                        one ? SyntheticFrameGenerator::kOneLevel : SyntheticFrameGenerator::kZeroLevel, end - begin);
        }
    }
}

}  // namespace

SampleBuffer SyntheticFrameGenerator::MakeFrame(uint32_t pixelFormat, size_t width, size_t height, uint32_t frameNumber,
                                                int32_t framesPerSecond) {
    auto pixels = std::make_shared<PixelBuffer>(pixelFormat, width, height);
    if (pixels->GetPlaneCount() > 0) {
        auto& luma = pixels->GetPlane(0);
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                luma.bytes[y * luma.bytesPerRow + x] = Ramp(x, y, frameNumber);
            }
        }
        // Must follow the ramp, which would otherwise overwrite the blocks.
        BurnFrameNumber(luma.bytes.data(), luma.bytesPerRow, width, height, frameNumber);
        for (size_t plane = 1; plane < pixels->GetPlaneCount(); ++plane) {
            auto& chroma = pixels->GetPlane(plane);
            // Fills the row padding too, which is harmless as it holds no pixels. The value 128
            // means no colour.
            std::memset(chroma.bytes.data(), 128, chroma.bytes.size());
        }
    } else {
        auto& packed = pixels->GetPacked();
        const size_t bytesPerPixel =
            pixelFormat == PixelFormatType::k422YpCbCr8 || pixelFormat == PixelFormatType::k422YpCbCr8FullRange ? 2 : 4;
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width * bytesPerPixel; ++x) {
                // Dividing by the pixel size gives the bytes of one pixel the same level: with 4
                // bytes, x 4 to 7 belong to pixel 1.
                packed.bytes[y * packed.bytesPerRow + x] = Ramp(x / bytesPerPixel, y, frameNumber);
            }
        }
    }
    SampleBuffer sample;
    sample.imageBuffer = std::move(pixels);
    // The frame number is the time value and the rate its scale: frame 45 at 30 frames per second
    // is 45/30, or 1.5 s.
    sample.presentationTime = MediaTime::Make(frameNumber, framesPerSecond);
    sample.duration = MediaTime::Make(1, framesPerSecond);
    return sample;
}

// Reads one pixel per block, in row 4, so the plane must have at least 5 rows.
uint32_t SyntheticFrameGenerator::ReadFrameNumber(const uint8_t* luma, size_t bytesPerRow, size_t width) {
    uint32_t frameNumber = 0;
    const size_t centre = kBitBlockSize / 2;
    for (size_t bit = 0; bit < 32; ++bit) {
        const size_t x = bit * kBitBlockSize + centre;
        // The threshold is (235 + 16) / 2 = 125, midway between the levels, which leaves room for
        // coding noise. Blocks whose centre lies beyond the width read as zero.
        const bool one = x < width && luma[centre * bytesPerRow + x] >= (kOneLevel + kZeroLevel) / 2;
        frameNumber = (frameNumber << 1) | (one ? 1u : 0u);
    }
    return frameNumber;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
