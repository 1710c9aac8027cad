/*
 * Allocates zero-filled pixel memory in the layout a format code calls for, and counts read locks
 * on it. The constructor picks the planes and their sizes once; after that, the mutex guards the
 * lock count and the failure switch, not the pixel bytes.
 */
#include "Platform/Capture/PixelBuffer.h"

#include "Platform/Capture/PixelFormatType.h"

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

namespace {

PixelBuffer::Plane MakePlane(size_t width, size_t height, size_t bytesPerPixel, size_t rowAlignment) {
    PixelBuffer::Plane plane;
    plane.width = width;
    plane.height = height;
    // An alignment of 0 counts as 1, no padding, which also keeps the division below defined.
    const size_t alignment = rowAlignment == 0 ? 1 : rowAlignment;
    // Rounds the row up to a multiple of the alignment: 100 one-byte pixels at 64 give (100 + 63)
    // / 64 * 64 = 128 bytes.
    plane.bytesPerRow = (width * bytesPerPixel + alignment - 1) / alignment * alignment;
    plane.bytes.assign(plane.bytesPerRow * height, 0);
    return plane;
}

}  // namespace

PixelBuffer::PixelBuffer(uint32_t pixelFormat, size_t width, size_t height, size_t rowAlignment)
    : pixelFormat_(pixelFormat), width_(width), height_(height) {
    // Rounded up so that an odd last column or row still has chroma: a width of 5 gives 3 samples,
    // not 2.
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = (height + 1) / 2;
    switch (pixelFormat) {
        case PixelFormatType::k420YpCbCr8Planar:
        case PixelFormatType::k420YpCbCr8PlanarFullRange:
            planar_ = true;
            planes_.push_back(MakePlane(width, height, 1, rowAlignment));
            planes_.push_back(MakePlane(chromaWidth, chromaHeight, 1, rowAlignment));
            planes_.push_back(MakePlane(chromaWidth, chromaHeight, 1, rowAlignment));
            break;
        case PixelFormatType::k420YpCbCr8BiPlanarVideoRange:
        case PixelFormatType::k420YpCbCr8BiPlanarFullRange:
            planar_ = true;
            planes_.push_back(MakePlane(width, height, 1, rowAlignment));
            // Both chroma components share this plane, so a sample takes two bytes.
            planes_.push_back(MakePlane(chromaWidth, chromaHeight, 2, rowAlignment));
            break;
        case PixelFormatType::k422YpCbCr8:
        case PixelFormatType::k422YpCbCr8FullRange:
            planes_.push_back(MakePlane(width, height, 2, rowAlignment));
            break;
        // A code not listed above is not rejected: it gets one packed plane of 4 bytes a pixel.
        default:
            planes_.push_back(MakePlane(width, height, 4, rowAlignment));
            break;
    }
}

bool PixelBuffer::LockReadOnly() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A refused lock is not counted, so it must not be paired with an unlock.
    if (failLocks_) {
        return false;
    }
    ++lockCount_;
    return true;
}

void PixelBuffer::UnlockReadOnly() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is unsigned: an unlock too many is ignored here instead of wrapping it to a huge
    // value.
    if (lockCount_ > 0) {
        --lockCount_;
    }
}

size_t PixelBuffer::GetLockCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lockCount_;
}

void PixelBuffer::FailLocks(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failLocks_ = fail;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
