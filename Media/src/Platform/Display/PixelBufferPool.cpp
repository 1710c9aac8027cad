#include "Platform/Display/PixelBufferPool.h"

#include "Platform/Display/DisplayPixelBuffer.h"

namespace tavrin {
namespace media {
namespace platform {
namespace display {

std::atomic<int32_t> PixelBufferPool::createStatus_{0};
std::atomic<int32_t> PixelBufferPool::createPixelBufferStatus_{0};
std::atomic<size_t> PixelBufferPool::created_{0};

std::shared_ptr<PixelBufferPool> PixelBufferPool::Create(const Attributes& attributes, int32_t* status) {
    *status = createStatus_.load();
    if (*status != 0) {
        return nullptr;
    }
    ++created_;
    return std::make_shared<PixelBufferPool>(attributes);
}

std::shared_ptr<DisplayPixelBuffer> PixelBufferPool::CreatePixelBuffer(int32_t* status) const {
    *status = createPixelBufferStatus_.load();
    if (*status != 0) {
        return nullptr;
    }
    return std::make_shared<DisplayPixelBuffer>(attributes_.pixelFormat, attributes_.width, attributes_.height,
                                                attributes_.extendedPixelsRight, attributes_.extendedPixelsBottom);
}

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
