#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
class PixelBuffer;
}  // namespace apple

namespace display {

// Linux stand-in for the platform's pixel-buffer pool: every buffer it makes is one of the platform
// stand-in's pixel buffers, with the attributes the pool was created with. Statuses are the platform's (0 for success);
// a test can make creation fail.
class PixelBufferPool {
public:
    struct Attributes {
        uint32_t pixelFormat = 0;
        size_t width = 0;
        size_t height = 0;
        size_t extendedPixelsRight = 0;
        size_t extendedPixelsBottom = 0;
    };

    static constexpr int32_t kInvalidPixelFormat = -6680;
    static constexpr int32_t kAllocationFailed = -6662;

    // Null, with the status, when the pool cannot be made.
    static std::shared_ptr<PixelBufferPool> Create(const Attributes& attributes, int32_t* status);
    explicit PixelBufferPool(const Attributes& attributes) : attributes_(attributes) {}

    const Attributes& GetAttributes() const { return attributes_; }
    std::shared_ptr<apple::PixelBuffer> CreatePixelBuffer(int32_t* status) const;

    // The status the next creations of pools (or of buffers) answer; 0 lets them succeed.
    static void SetCreateStatus(int32_t status) { createStatus_.store(status); }
    static void SetCreatePixelBufferStatus(int32_t status) { createPixelBufferStatus_.store(status); }
    // Pools made since the process started.
    static size_t GetCreatedCount() { return created_.load(); }

private:
    const Attributes attributes_;
    static std::atomic<int32_t> createStatus_;
    static std::atomic<int32_t> createPixelBufferStatus_;
    static std::atomic<size_t> created_;
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
