/*
 * Copies the image of a native frame, plane by plane, into memory the caller owns. The frame is
 * taken as a sample buffer, its pixel buffer is locked while the rows are copied, and the
 * presentation time is read after the unlock. The result is built in a local value and moved out
 * as the last step, so a failed read leaves the caller's image as it was.
 */
#include "Media/Platform/Apple/NativeFrameImage.h"

#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

namespace {

size_t BytesPerSample(uint32_t pixelFormat, size_t plane) {
    const bool nv12 = pixelFormat == kPixelFormatNv12VideoRange || pixelFormat == kPixelFormatNv12FullRange;
    // The second NV12 plane interleaves Cb and Cr, so each of its samples takes two bytes; planes
    // of the other planar formats hold one byte per sample.
    return nv12 && plane == 1 ? 2 : 1;
}

}  // namespace

bool NativeFrameImage::TryRead(NativeFrame* frame, NativeFrameImage* image) {
    SampleBuffer* sample = NativeFrameBridge::ToSampleBuffer(frame);
    PixelBuffer* pixels = sample != nullptr ? sample->GetImageBuffer() : nullptr;
    // Packed buffers are refused as well, since they report no planes to copy.
    if (pixels == nullptr || !pixels->IsPlanar() || image == nullptr) {
        return false;
    }
    if (pixels->LockBaseAddress(kPixelBufferLockReadOnly) != kNoError) {
        return false;
    }
    NativeFrameImage read;
    read.pixelFormat = pixels->GetPixelFormatType();
    read.width = pixels->GetWidth();
    read.height = pixels->GetHeight();
    bool complete = true;
    for (size_t plane = 0; plane < pixels->GetPlaneCount() && complete; ++plane) {
        const uint8_t* base = pixels->GetBaseAddressOfPlane(plane);
        Plane copy;
        // Drops the row padding: an NV12 image 100 pixels wide has 128-byte rows, of which 100 are
        // kept in both planes (100 luma bytes, 50 chroma pairs).
        copy.bytesPerRow = std::min(pixels->GetBytesPerRowOfPlane(plane),
                                    pixels->GetWidthOfPlane(plane) * BytesPerSample(read.pixelFormat, plane));
        copy.rows = pixels->GetHeightOfPlane(plane);
        copy.bytes.resize(copy.bytesPerRow * copy.rows);
        complete = base != nullptr;
        for (size_t row = 0; row < copy.rows && complete; ++row) {
            std::memcpy(copy.bytes.data() + row * copy.bytesPerRow, base + row * pixels->GetBytesPerRowOfPlane(plane),
                        copy.bytesPerRow);
        }
        read.planes.push_back(std::move(copy));
    }
    // Reached on the incomplete path too, so the lock taken above is given back either way.
    pixels->UnlockBaseAddress(kPixelBufferLockReadOnly);
    if (!complete) {
        return false;
    }
    SampleTimingInfo timing;
    // Missing or invalid timing is no failure: the image is still returned, without a presentation
    // time.
    if (sample->GetSampleTimingInfo(0, &timing) == kNoError && timing.presentationTimeStamp.valid) {
        read.hasPresentationTime = true;
        read.presentationTimeMicroseconds =
            static_cast<int64_t>(std::llround(static_cast<long double>(timing.presentationTimeStamp.value) *
                                              1000000.0L / timing.presentationTimeStamp.timescale));
    }
    *image = std::move(read);
    return true;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
