/*
 * Allocates zero-filled planes for a picture together with its extra columns and rows, and counts
 * the locks held on them. The constructor settles the layout from the format code; the reported
 * size stays that of the picture, while the planes describe what is stored. The mutex covers the
 * lock count alone.
 */
#include "Platform/Display/DisplayPixelBuffer.h"

#include "Platform/Capture/PixelFormatType.h"

namespace tavrin {
namespace media {
namespace platform {
namespace display {

namespace {

DisplayPixelBuffer::Plane MakePlane(size_t width, size_t height, size_t bytesPerSample) {
    DisplayPixelBuffer::Plane plane;
    plane.width = width;
    plane.height = height;
    const size_t alignment = DisplayPixelBuffer::kRowAlignment;
    // Rounds up to the next multiple of 64: 100 samples of 2 bytes take 200 bytes, so the row gets
    // 256.
    plane.bytesPerRow = (width * bytesPerSample + alignment - 1) / alignment * alignment;
    plane.bytes.assign(plane.bytesPerRow * height, 0);
    return plane;
}

}  // namespace

DisplayPixelBuffer::DisplayPixelBuffer(uint32_t pixelFormat, size_t width, size_t height, size_t extendedRight,
                                       size_t extendedBottom)
    : pixelFormat_(pixelFormat), width_(width), height_(height) {
    // The planes include the extended pixels: a picture 1918 wide with 2 extra columns has a luma
    // plane 1920 wide and chroma planes 960 wide, while GetWidth still answers 1918.
    const size_t storedWidth = width + extendedRight;
    const size_t storedHeight = height + extendedBottom;
    switch (pixelFormat) {
        case capture::PixelFormatType::k420YpCbCr8BiPlanarVideoRange:
            planar_ = true;
            planes_.push_back(MakePlane(storedWidth, storedHeight, 1));
            // Half the stored size, rounded up, with two bytes per sample for the interleaved
            // pair.
            planes_.push_back(MakePlane((storedWidth + 1) / 2, (storedHeight + 1) / 2, 2));
            break;
        case capture::PixelFormatType::k420YpCbCr8Planar:
            planar_ = true;
            planes_.push_back(MakePlane(storedWidth, storedHeight, 1));
            planes_.push_back(MakePlane((storedWidth + 1) / 2, (storedHeight + 1) / 2, 1));
            planes_.push_back(MakePlane((storedWidth + 1) / 2, (storedHeight + 1) / 2, 1));
            break;
        case capture::PixelFormatType::k422YpCbCr8:
            planes_.push_back(MakePlane(storedWidth, storedHeight, 2));
            break;
        // The remaining codes, the full-range 4:2:0 ones included, get one packed plane of 4 bytes
        // a pixel.
        default:
            planes_.push_back(MakePlane(storedWidth, storedHeight, 4));
            break;
    }
}

bool DisplayPixelBuffer::Lock() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Locks nest and do not exclude one another: a second Lock succeeds at once and needs its own
    // Unlock.
    ++locks_;
    return true;
}

void DisplayPixelBuffer::Unlock() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the unsigned count from wrapping when Unlock is called without a lock.
    if (locks_ > 0) {
        --locks_;
    }
}

size_t DisplayPixelBuffer::GetLockCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return locks_;
}

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
