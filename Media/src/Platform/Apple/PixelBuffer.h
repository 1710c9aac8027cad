#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// A bi-planar NV12 image as the platform hands decoded pictures out: rows padded to 64 bytes, plane
// addresses readable only while the base address is locked.
class PixelBuffer final {
public:
    static constexpr size_t kRowAlignment = 64;

    PixelBuffer(uint32_t width, uint32_t height);

    uint32_t GetPixelFormatType() const { return kPixelFormatNv12VideoRange; }
    size_t GetWidth() const { return width_; }
    size_t GetHeight() const { return height_; }
    bool IsPlanar() const { return true; }
    size_t GetPlaneCount() const { return 2; }
    size_t GetWidthOfPlane(size_t plane) const;
    size_t GetHeightOfPlane(size_t plane) const;
    size_t GetBytesPerRowOfPlane(size_t plane) const;

    OsStatus LockBaseAddress(uint32_t flags);
    OsStatus UnlockBaseAddress(uint32_t flags);
    // Null when the buffer is not locked or there is no such plane.
    uint8_t* GetBaseAddressOfPlane(size_t plane);

private:
    friend class DecompressionSession;

    // For the producer of the image, lock or not.
    uint8_t* GetPlaneMemory(size_t plane) { return memory_.get() + PlaneOffset(plane); }
    size_t PlaneOffset(size_t plane) const;

    const size_t width_;
    const size_t height_;
    const size_t bytesPerRow_;
    // Left unset: the producer writes every row.
    const std::unique_ptr<uint8_t[]> memory_;
    std::mutex mutex_;
    size_t locks_ = 0;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
