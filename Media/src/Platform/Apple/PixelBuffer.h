#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// An image as the platform's pixel buffers hold it: NV12 ('420v'), I420 ('y420'), UYVY ('2vuy'),
// 32ARGB or 32BGRA, rows padded to 64 bytes, with optional extended pixels around the visible
// width and height. Plane and base addresses are readable only while the base address is locked.
class PixelBuffer final {
public:
    static constexpr size_t kRowAlignment = 64;

    struct ExtendedPixels {
        size_t left = 0;
        size_t right = 0;
        size_t top = 0;
        size_t bottom = 0;
    };

    // kInvalidPixelFormatError for other formats, kInvalidArgumentError for an empty size.
    static OsStatus Create(size_t width, size_t height, uint32_t pixelFormat, const ExtendedPixels& extended,
                           std::shared_ptr<PixelBuffer>* out);

    // An NV12 picture without extended pixels.
    PixelBuffer(uint32_t width, uint32_t height);
    // Its memory goes back to the pool of image memory.
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    uint32_t GetPixelFormatType() const { return pixelFormat_; }
    size_t GetWidth() const { return width_; }
    size_t GetHeight() const { return height_; }
    void GetExtendedPixels(size_t* left, size_t* right, size_t* top, size_t* bottom) const;
    bool IsPlanar() const { return planeCount_ > 1; }
    // 0 for a packed buffer.
    size_t GetPlaneCount() const { return IsPlanar() ? planeCount_ : 0; }
    size_t GetWidthOfPlane(size_t plane) const;
    size_t GetHeightOfPlane(size_t plane) const;
    size_t GetBytesPerRowOfPlane(size_t plane) const;
    // Of a packed buffer; 0 for a planar one.
    size_t GetBytesPerRow() const { return IsPlanar() ? 0 : bytesPerRow_[0]; }

    OsStatus LockBaseAddress(uint32_t flags);
    OsStatus UnlockBaseAddress(uint32_t flags);
    // Null when the buffer is not locked or there is no such plane.
    uint8_t* GetBaseAddressOfPlane(size_t plane);
    // Of a packed buffer: null when not locked or planar.
    uint8_t* GetBaseAddress();

private:
    friend class DecompressionSession;
    friend class CompressionSession;

    PixelBuffer(size_t width, size_t height, uint32_t pixelFormat, const ExtendedPixels& extended);

    // For the producer and the encoder of the image, lock or not.
    uint8_t* GetPlaneMemory(size_t plane) { return memory_.get() + planeOffset_[plane]; }

    const size_t width_;
    const size_t height_;
    const uint32_t pixelFormat_;
    const ExtendedPixels extended_;
    size_t planeCount_ = 1;
    std::array<size_t, 3> planeWidth_{};
    std::array<size_t, 3> planeHeight_{};
    std::array<size_t, 3> bytesPerRow_{};
    std::array<size_t, 3> planeOffset_{};
    // Left unset: the producer writes every row.
    std::unique_ptr<uint8_t[]> memory_;
    size_t memorySize_ = 0;
    std::mutex mutex_;
    size_t locks_ = 0;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
