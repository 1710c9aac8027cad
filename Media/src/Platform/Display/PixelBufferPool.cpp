/*
 * Creates pools, and buffers from them, with a status that can be preset to make either step fail.
 * Both steps check the preset first and stop there when it is not 0; otherwise a buffer is built
 * from the attributes the pool was given.
 */
#include "Platform/Display/PixelBufferPool.h"

#include "Platform/Apple/PixelBuffer.h"

namespace tavrin {
namespace media {
namespace platform {
namespace display {

// Shared by all pools in the process: a status set here applies to later calls until it is set
// back to 0.
std::atomic<int32_t> PixelBufferPool::createStatus_{0};
std::atomic<int32_t> PixelBufferPool::createPixelBufferStatus_{0};
std::atomic<size_t> PixelBufferPool::created_{0};

std::shared_ptr<PixelBufferPool> PixelBufferPool::Create(const Attributes& attributes, int32_t* status) {
    *status = createStatus_.load();
    if (*status != 0) {
        return nullptr;
    }
    // Counted after the check, so refused creations do not show in the count.
    ++created_;
    return std::make_shared<PixelBufferPool>(attributes);
}

std::shared_ptr<apple::PixelBuffer> PixelBufferPool::CreatePixelBuffer(int32_t* status) const {
    *status = createPixelBufferStatus_.load();
    if (*status != 0) {
        return nullptr;
    }
    apple::PixelBuffer::ExtendedPixels extended;
    extended.right = attributes_.extendedPixelsRight;
    extended.bottom = attributes_.extendedPixelsBottom;
    std::shared_ptr<apple::PixelBuffer> buffer;
    *status =
        apple::PixelBuffer::Create(attributes_.width, attributes_.height, attributes_.pixelFormat, extended, &buffer);
    // The buffer's own creation can fail too, and its status then reaches the caller with a null
    // result.
    return *status == 0 ? buffer : nullptr;
}

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
