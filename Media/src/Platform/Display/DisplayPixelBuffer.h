#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

// Linux stand-in for one pixel buffer of a display pool: a bi-planar 4:2:0 image ('420v') or a packed
// one, sized for the picture plus its extended pixels, rows padded to 64 bytes, writable while locked.
class DisplayPixelBuffer {
public:
    struct Plane {
        size_t width = 0;  // in samples of the plane (two-byte pairs for interleaved chroma)
        size_t height = 0;
        size_t bytesPerRow = 0;
        std::vector<uint8_t> bytes;
    };

    static constexpr size_t kRowAlignment = 64;

    DisplayPixelBuffer(uint32_t pixelFormat, size_t width, size_t height, size_t extendedRight, size_t extendedBottom);

    uint32_t GetPixelFormat() const { return pixelFormat_; }
    // The picture's size, without extended pixels.
    size_t GetWidth() const { return width_; }
    size_t GetHeight() const { return height_; }
    bool IsPlanar() const { return planar_; }
    size_t GetPlaneCount() const { return planar_ ? planes_.size() : 0; }
    Plane& GetPlane(size_t index) { return planes_[index]; }
    const Plane& GetPlane(size_t index) const { return planes_[index]; }

    bool Lock();
    void Unlock();
    size_t GetLockCount() const;

private:
    const uint32_t pixelFormat_;
    const size_t width_;
    const size_t height_;
    bool planar_ = false;
    std::vector<Plane> planes_;
    mutable std::mutex mutex_;
    size_t locks_ = 0;
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
