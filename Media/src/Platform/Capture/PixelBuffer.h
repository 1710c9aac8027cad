#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Linux stand-in for the platform's pixel buffer: planar ('y420', 'f420'), bi-planar ('420v', '420f')
// or packed (anything else, no planes) pixels with row padding, readable while locked.
class PixelBuffer {
public:
    struct Plane {
        size_t width = 0;   // in pixels of the plane
        size_t height = 0;  // in rows
        size_t bytesPerRow = 0;
        std::vector<uint8_t> bytes;
    };

    // A buffer of the format and size whose rows are padded to rowAlignment bytes.
    PixelBuffer(uint32_t pixelFormat, size_t width, size_t height, size_t rowAlignment = 64);

    uint32_t GetPixelFormat() const { return pixelFormat_; }
    size_t GetWidth() const { return width_; }
    size_t GetHeight() const { return height_; }
    // 0 for a packed format.
    size_t GetPlaneCount() const { return planar_ ? planes_.size() : 0; }
    const Plane& GetPlane(size_t index) const { return planes_[index]; }
    Plane& GetPlane(size_t index) { return planes_[index]; }
    // The packed image, for a packed format.
    const Plane& GetPacked() const { return planes_[0]; }
    Plane& GetPacked() { return planes_[0]; }

    // False when the buffer cannot be locked (see FailLocks).
    bool LockReadOnly();
    void UnlockReadOnly();
    size_t GetLockCount() const;
    void FailLocks(bool fail);

private:
    const uint32_t pixelFormat_;
    const size_t width_;
    const size_t height_;
    bool planar_ = false;
    std::vector<Plane> planes_;
    mutable std::mutex mutex_;
    size_t lockCount_ = 0;
    bool failLocks_ = false;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
