/*
 * Lays out an image of a supported format in one block of memory and hands out its addresses only
 * while it is locked. The constructor derives the plane sizes, row strides and offsets, then takes
 * a block from a process-wide pool; the destructor gives the block back for the next buffer of
 * equal size. The layout is fixed after construction, so the buffer's mutex is needed only for the
 * lock count.
 */
#include "Platform/Apple/PixelBuffer.h"

#include "Platform/Apple/PlatformFaults.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

size_t Aligned(size_t bytes) {
    // Rounds up by masking, which works only because the alignment is a power of two: 100 + 63 =
    // 163, and clearing the low six bits leaves 128.
    return (bytes + PixelBuffer::kRowAlignment - 1) & ~(PixelBuffer::kRowAlignment - 1);
}

bool IsSupported(uint32_t pixelFormat) {
    return pixelFormat == kPixelFormatNv12VideoRange || pixelFormat == kPixelFormatNv12FullRange ||
           pixelFormat == kPixelFormatI420 || pixelFormat == kPixelFormatUyvy || pixelFormat == kPixelFormat32Argb ||
           pixelFormat == kPixelFormat32Bgra;
}

// Image memory of released pixel buffers, kept for the next buffers of the same size as the
// platform's pools keep their surfaces: a frame then costs no allocation or page faults.
class ImageMemoryPool {
public:
    static constexpr size_t kMaximumKept = 8;

    // Reuses a block only on an exact size match, otherwise allocates. The bytes are not cleared
    // in either case: a reused block still holds the previous image.
    std::unique_ptr<uint8_t[]> Take(size_t size) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->first == size) {
                auto memory = std::move(it->second);
                kept_.erase(it);
                return memory;
            }
        }
        return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
    }

    void Give(size_t size, std::unique_ptr<uint8_t[]> memory) {
        std::lock_guard<std::mutex> guard(mutex_);
        // The front entry is the one kept longest, so a full pool frees that block and the sizes
        // in current use stay.
        if (kept_.size() == kMaximumKept) {
            kept_.erase(kept_.begin());
        }
        kept_.emplace_back(size, std::move(memory));
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<size_t, std::unique_ptr<uint8_t[]>>> kept_;
};

ImageMemoryPool& Pool() {
    static ImageMemoryPool* pool = new ImageMemoryPool();  // outlives buffers released at exit
    return *pool;
}

}  // namespace

// The status set in PlatformFaults wins over the argument checks. On any error the caller's
// pointer is left untouched.
OsStatus PixelBuffer::Create(size_t width, size_t height, uint32_t pixelFormat, const ExtendedPixels& extended,
                             std::shared_ptr<PixelBuffer>* out) {
    const OsStatus injected = PlatformFaults::pixelBufferCreateStatus;
    if (injected != kNoError) {
        return injected;
    }
    if (out == nullptr || width == 0 || height == 0) {
        return kInvalidArgumentError;
    }
    if (!IsSupported(pixelFormat)) {
        return kInvalidPixelFormatError;
    }
    // The constructor is private, so std::make_shared could not reach it.
    out->reset(new PixelBuffer(width, height, pixelFormat, extended));
    return kNoError;
}

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height)
    : PixelBuffer(width, height, kPixelFormatNv12VideoRange, ExtendedPixels{}) {}

PixelBuffer::PixelBuffer(size_t width, size_t height, uint32_t pixelFormat, const ExtendedPixels& extended)
    : width_(width), height_(height), pixelFormat_(pixelFormat), extended_(extended) {
    // The planes span the extended pixels too.
    const size_t w = extended.left + width + extended.right;
    const size_t h = extended.top + height + extended.bottom;
    switch (pixelFormat) {
        case kPixelFormatNv12VideoRange:
        case kPixelFormatNv12FullRange:
            // The chroma plane has half the size in both directions, rounded up so that an odd
            // last column or row keeps its chroma. A width of 1279 gives 640 Cb/Cr pairs, 1280
            // bytes, and so the same stride as luma.
            planeCount_ = 2;
            planeWidth_ = {w, (w + 1) / 2, 0};
            planeHeight_ = {h, (h + 1) / 2, 0};
            bytesPerRow_ = {Aligned((w + 1) & ~size_t(1)), Aligned((w + 1) & ~size_t(1)), 0};
            break;
        case kPixelFormatI420:
            planeCount_ = 3;
            planeWidth_ = {w, (w + 1) / 2, (w + 1) / 2};
            planeHeight_ = {h, (h + 1) / 2, (h + 1) / 2};
            bytesPerRow_ = {Aligned(w), Aligned((w + 1) / 2), Aligned((w + 1) / 2)};
            break;
        case kPixelFormatUyvy:
            planeWidth_ = {w, 0, 0};
            planeHeight_ = {h, 0, 0};
            // Two neighbouring pixels share one four-byte group, so an odd width is rounded up to
            // a whole pair before doubling: 33 pixels need 68 bytes, padded to 128.
            bytesPerRow_ = {Aligned(((w + 1) & ~size_t(1)) * 2), 0, 0};
            break;
        // The two 32-bit formats, four bytes per pixel. Like UYVY they leave the plane count at 1,
        // which makes the buffer packed.
        default:
            planeWidth_ = {w, 0, 0};
            planeHeight_ = {h, 0, 0};
            bytesPerRow_ = {Aligned(w * 4), 0, 0};
            break;
    }
    // Planes follow each other without gaps. For NV12 at 1920x1080 the chroma plane starts at 1920
    // * 1080 = 2073600 and the total is 3110400 bytes.
    size_t total = 0;
    for (size_t plane = 0; plane < planeCount_; ++plane) {
        planeOffset_[plane] = total;
        total += bytesPerRow_[plane] * planeHeight_[plane];
    }
    memorySize_ = total;
    memory_ = Pool().Take(total);
}

PixelBuffer::~PixelBuffer() {
    // The size must be the one the block was taken with, as the pool matches later requests by it
    // alone.
    if (memory_) {
        Pool().Give(memorySize_, std::move(memory_));
    }
}

void PixelBuffer::GetExtendedPixels(size_t* left, size_t* right, size_t* top, size_t* bottom) const {
    if (left != nullptr) {
        *left = extended_.left;
    }
    if (right != nullptr) {
        *right = extended_.right;
    }
    if (top != nullptr) {
        *top = extended_.top;
    }
    if (bottom != nullptr) {
        *bottom = extended_.bottom;
    }
}

size_t PixelBuffer::GetWidthOfPlane(size_t plane) const {
    // The bound is the reported plane count, which is 0 for a packed buffer, so even plane 0 gives
    // 0 there.
    return plane < GetPlaneCount() ? planeWidth_[plane] : 0;
}

size_t PixelBuffer::GetHeightOfPlane(size_t plane) const {
    return plane < GetPlaneCount() ? planeHeight_[plane] : 0;
}

size_t PixelBuffer::GetBytesPerRowOfPlane(size_t plane) const {
    return plane < GetPlaneCount() ? bytesPerRow_[plane] : 0;
}

OsStatus PixelBuffer::LockBaseAddress(uint32_t /*flags*/) {
    const OsStatus injected = PlatformFaults::pixelBufferLockStatus;
    if (injected != kNoError) {
        return injected;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Locks are counted, not exclusive: several holders may have the buffer locked at once, and
    // each successful lock needs its own unlock. A lock refused above adds nothing to the count.
    ++locks_;
    return kNoError;
}

OsStatus PixelBuffer::UnlockBaseAddress(uint32_t /*flags*/) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (locks_ == 0) {
        return kPixelBufferError;
    }
    // The count drops before the fault status is read, so an unlock told to fail has still
    // released its lock.
    --locks_;
    const OsStatus injected = PlatformFaults::pixelBufferUnlockStatus;
    return injected;
}

uint8_t* PixelBuffer::GetBaseAddressOfPlane(size_t plane) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (locks_ == 0 || plane >= GetPlaneCount()) {
        return nullptr;
    }
    return memory_.get() + planeOffset_[plane];
}

uint8_t* PixelBuffer::GetBaseAddress() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (locks_ == 0 || IsPlanar()) {
        return nullptr;
    }
    return memory_.get();
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
