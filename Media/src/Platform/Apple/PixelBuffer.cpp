#include "Platform/Apple/PixelBuffer.h"

#include "Platform/Apple/PlatformFaults.h"

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height)
    : width_(width),
      height_(height),
      bytesPerRow_((((static_cast<size_t>(width) + 1) & ~size_t(1)) + kRowAlignment - 1) & ~(kRowAlignment - 1)),
      memory_(new uint8_t[bytesPerRow_ * (height_ + (height_ + 1) / 2)]) {}

size_t PixelBuffer::GetWidthOfPlane(size_t plane) const {
    return plane == 0 ? width_ : plane == 1 ? (width_ + 1) / 2 : 0;
}

size_t PixelBuffer::GetHeightOfPlane(size_t plane) const {
    return plane == 0 ? height_ : plane == 1 ? (height_ + 1) / 2 : 0;
}

size_t PixelBuffer::GetBytesPerRowOfPlane(size_t plane) const {
    return plane < GetPlaneCount() ? bytesPerRow_ : 0;
}

size_t PixelBuffer::PlaneOffset(size_t plane) const {
    return plane == 0 ? 0 : bytesPerRow_ * height_;
}

OsStatus PixelBuffer::LockBaseAddress(uint32_t /*flags*/) {
    const OsStatus injected = PlatformFaults::pixelBufferLockStatus;
    if (injected != kNoError) {
        return injected;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    ++locks_;
    return kNoError;
}

OsStatus PixelBuffer::UnlockBaseAddress(uint32_t /*flags*/) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (locks_ == 0) {
        return kPixelBufferError;
    }
    --locks_;
    return kNoError;
}

uint8_t* PixelBuffer::GetBaseAddressOfPlane(size_t plane) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (locks_ == 0 || plane >= GetPlaneCount()) {
        return nullptr;
    }
    return memory_.get() + PlaneOffset(plane);
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
