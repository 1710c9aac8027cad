/*
 * Translates between raw video payloads and the platform's sample and pixel buffers: formats,
 * times, buffer allocation and plane copying. The two allocation functions lead into each other:
 * one creates a pixel buffer and hands it to the other, which wraps it, while a call without a
 * pixel buffer goes back to the first. Neither writes pixels; they set only shape, format and
 * timing. Copying out is a separate path, where the planar copy works out each plane's place in
 * the packed destination and leaves the rows to CopyPlane. No state is kept between calls.
 */
#include "Video/Apple/AppleNativeFrameHelper.h"

#include "Common/System/Checks.h"
#include "Media/Video/YuvDimensions.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/ApplePlatformStatus.h"

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace native = ::tavrin::media::platform::apple;
using pipeline::MediaProtocol;

// Keep these pairs the exact inverse of TryGetMediaProtocol, or a format will not survive the
// round trip. The crossed pairs fit names read from a little-endian 32-bit word: ARGB then lies in
// memory as B, G, R, A, which the platform calls 32BGRA.
boost::optional<uint32_t> AppleNativeFrameHelper::TryGetPixelFormat(MediaProtocol protocol) {
    switch (protocol) {
        case MediaProtocol::kI420:
            return native::kPixelFormatI420;
        case MediaProtocol::kNv12:
            return native::kPixelFormatNv12VideoRange;
        case MediaProtocol::kUyvy:
            return native::kPixelFormatUyvy;
        case MediaProtocol::kBgra:
            return native::kPixelFormat32Argb;
        case MediaProtocol::kArgb:
            return native::kPixelFormat32Bgra;
        default:
            return boost::none;
    }
}

boost::optional<MediaProtocol> AppleNativeFrameHelper::TryGetMediaProtocol(uint32_t pixelFormat) {
    switch (pixelFormat) {
        case native::kPixelFormatI420:
            return MediaProtocol::kI420;
        case native::kPixelFormatNv12VideoRange:
            return MediaProtocol::kNv12;
        case native::kPixelFormatUyvy:
            return MediaProtocol::kUyvy;
        case native::kPixelFormat32Argb:
            return MediaProtocol::kBgra;
        case native::kPixelFormat32Bgra:
            return MediaProtocol::kArgb;
        default:
            return boost::none;
    }
}

native::Time AppleNativeFrameHelper::ToPlatformTime(std::chrono::microseconds time) {
    return native::MakeTime(time.count(), kMicrosecondsTimeScale);
}

std::chrono::microseconds AppleNativeFrameHelper::ToPayloadTime(const native::Time& time) {
    // The result for an invalid time cannot be told from a real time of zero, so a caller that
    // cares must look at the valid flag first.
    if (!time.valid) {
        return std::chrono::microseconds(0);
    }
    // One thirtieth of a second gives 33333.33 and so 33333 microseconds; the negative of it gives
    // -33333.
    return std::chrono::microseconds(static_cast<int64_t>(std::trunc(native::GetSeconds(time) * 1000000.0)));
}

bool AppleNativeFrameHelper::TryAllocateSampleBufferFromPayload(
    const std::shared_ptr<const pipeline::Payload>& payload, std::shared_ptr<native::SampleBuffer>* outSampleBuffer) {
    // Settled before anything is allocated, so an unsupported protocol leaves outSampleBuffer
    // untouched.
    const auto pixelFormat = TryGetPixelFormat(payload->GetMediaProtocol());
    if (!pixelFormat) {
        return false;
    }
    const auto& videoInfo = payload->GetPayloadInfo().GetVideoInfo();
    native::PixelBuffer::ExtendedPixels extended;
    // A storage size below the display size has no extended pixels.
    const auto& display = videoInfo.displayDimensions;
    const auto& storage = videoInfo.storageDimensions;
    // Comparing before subtracting keeps a smaller storage size from turning into a huge size_t.
    // With a display of 1920x1080 and a storage of 1920x1088, right is 0 and bottom is 8.
    extended.right = static_cast<size_t>(storage.width > display.width ? storage.width - display.width : 0);
    extended.bottom = static_cast<size_t>(storage.height > display.height ? storage.height - display.height : 0);
    std::shared_ptr<native::PixelBuffer> pixelBuffer;
    TAVRIN_CHECK_PLATFORM_STATUS(
        native::PixelBuffer::Create(static_cast<size_t>(videoInfo.displayDimensions.width),
                                    static_cast<size_t>(videoInfo.displayDimensions.height), *pixelFormat, extended,
                                    &pixelBuffer),
        "CVPixelBufferCreate( kCFAllocatorDefault, static_cast<size_t>(videoInfo.GetDisplayDimensions().width), "
        "static_cast<size_t>(videoInfo.GetDisplayDimensions().height), pixelBufferPixelFormat, (__bridge "
        "CFDictionaryRef)pixelBufferAttributes, &pixelBuffer)");
    // The sample buffer holds the only reference once this one goes.
    return TryAllocateSampleBufferFromPayloadWithExistingPixelBuffer(payload, pixelBuffer, outSampleBuffer);
}

// Only the duration and time stamp come from the payload here. The format is described from the
// pixel buffer itself, and the payload's protocol and dimensions are not compared with it, so
// matching them is up to the caller.
bool AppleNativeFrameHelper::TryAllocateSampleBufferFromPayloadWithExistingPixelBuffer(
    const std::shared_ptr<const pipeline::Payload>& payload,
    const std::shared_ptr<native::PixelBuffer>& existingPixelBuffer,
    std::shared_ptr<native::SampleBuffer>* outSampleBuffer) {
    if (!existingPixelBuffer) {
        return TryAllocateSampleBufferFromPayload(payload, outSampleBuffer);
    }
    std::shared_ptr<const native::VideoFormatDescription> formatDescription;
    TAVRIN_CHECK_PLATFORM_STATUS(
        native::VideoFormatDescription::CreateForImageBuffer(*existingPixelBuffer, &formatDescription),
        "CMVideoFormatDescriptionCreateForImageBuffer(nullptr, existingPixelBuffer, &formatDescription)");
    native::SampleTimingInfo timing;
    timing.duration = ToPlatformTime(payload->GetDuration());
    timing.presentationTimeStamp = ToPlatformTime(payload->GetTimeStamp());
    // An invalid decode time tells the platform that there is no separate decode order: frames are
    // taken in presentation order.
    timing.decodeTimeStamp = native::kTimeInvalid;
    TAVRIN_CHECK_PLATFORM_STATUS(
        native::SampleBuffer::CreateForImageBuffer(existingPixelBuffer, formatDescription, timing, outSampleBuffer),
        "CMSampleBufferCreateForImageBuffer( nullptr, existingPixelBuffer, true, nullptr, nullptr, formatDescription, "
        "&sampleTimeinfo, outSampleBuffer)");
    return true;
}

bool AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(void* destination, const YuvDimensions& dimensions,
                                                      const pipeline::MediaProtocol& protocol,
                                                      native::PixelBuffer& pixelBuffer) {
    const size_t planes = YuvFrame::GetNumberOfPlanes(protocol);
    // Checked before the first write, so a mismatch leaves the destination as it was. A plane that
    // fails later in the loop leaves the planes before it already copied.
    if (pixelBuffer.GetPlaneCount() != planes) {
        TAVRIN_DEBUG_ASSERT(false, "Destination has [" << planes << "] planes, source pixel buffer has ["
                                                       << pixelBuffer.GetPlaneCount() << "]");
        return false;
    }
    auto* out = static_cast<uint8_t*>(destination);
    size_t offset = 0;
    for (size_t plane = 0; plane < planes; ++plane) {
        const uint8_t* source = pixelBuffer.GetBaseAddressOfPlane(plane);
        if (source == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to access Pixel Buffer plane [" << plane << "] base address");
            return false;
        }
        const size_t stride = YuvFrame::GetPlaneRowStride(plane, dimensions);
        // Never more rows than the pixel buffer has.
        const size_t rows = std::min(YuvFrame::GetPlaneHeight(plane, dimensions), pixelBuffer.GetHeightOfPlane(plane));
        CopyPlane(out + offset, stride, source, 0, pixelBuffer.GetBytesPerRowOfPlane(plane), rows, 1, false);
        // Advances by the full height in dimensions, not by the rows copied, so a shorter pixel
        // buffer does not shift the planes after it; the rows it lacks keep their old content.
        // Strides of 640, 320 and 320 with heights of 480, 240 and 240 put the planes at 0, 307200
        // and 384000.
        offset += YuvFrame::GetPlaneHeight(plane, dimensions) * stride;
    }
    return true;
}

// Strides and sourceOffset are in bytes, and the offset is applied once, to the start of the
// plane. Source and destination must not overlap. pixelSize matters only when mirroring.
void AppleNativeFrameHelper::CopyPlane(void* destination, size_t destinationStride, const void* source,
                                       size_t sourceOffset, size_t sourceStride, size_t rows, size_t pixelSize,
                                       bool mirror) {
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source) + sourceOffset;
    if (!mirror) {
        // Equal strides let the plane go in one block, padding included, so both sides must hold
        // the full stride for the last row too.
        if (destinationStride == sourceStride) {
            std::memcpy(out, in, rows * destinationStride);
            return;
        }
        // From a stride of 704 to one of 640, the last 64 bytes of each row are dropped; the other
        // way round, the last 64 bytes of each destination row stay untouched.
        const size_t width = std::min(destinationStride, sourceStride);
        for (size_t row = 0; row < rows; ++row) {
            std::memcpy(out + row * destinationStride, in + row * sourceStride, width);
        }
        return;
    }
    if (pixelSize == 1) {
        // libyuv gets the source stride as the width to mirror, so this path needs a destination
        // row at least that long. The whole stride is reversed, padding included.
        if (destinationStride >= sourceStride) {
            const int result =
                libyuv::I400Mirror(in, static_cast<int>(sourceStride), out, static_cast<int>(destinationStride),
                                   static_cast<int>(sourceStride), static_cast<int>(rows));
            TAVRIN_CHECK_FORMAT(result == 0, "Failed with error code [%d] while calling libyuv::I400Mirror", result);
            return;
        }
        // A narrower destination takes the start of each mirrored row.
        for (size_t row = 0; row < rows; ++row) {
            const uint8_t* from = in + row * sourceStride;
            uint8_t* to = out + row * destinationStride;
            for (size_t x = 0; x < destinationStride; ++x) {
                // With a source stride of 6 and a destination stride of 4, the bytes come from
                // positions 5, 4, 3 and 2.
                to[x] = from[sourceStride - 1 - x];
            }
        }
        return;
    }
    // Two-byte elements, such as interleaved chroma pairs, must move as a unit; reversing single
    // bytes would swap the two components. Other sizes are refused only when mirroring, since a
    // plain copy does not depend on them.
    TAVRIN_CHECK_FORMAT(pixelSize == 2, "Don't know how to mirror planes with pixel size [%zu]", pixelSize);
    const size_t sourceElements = sourceStride / 2;
    const size_t destinationElements = destinationStride / 2;
    // Strides of 8 and 6 make 4 and 3 elements, so 3 are copied: from source bytes 6-7, then 4-5,
    // then 2-3. Bytes 0-1 are left out.
    const size_t count = std::min(sourceElements, destinationElements);
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* from = in + row * (sourceStride & ~size_t(1));
        uint8_t* to = out + row * (destinationStride & ~size_t(1));
        // Destination element j is the j-th from the end of the source row; a narrower destination
        // takes the start of the mirrored row.
        for (size_t j = 0; j < count; ++j) {
            // Copying two bytes with memcpy keeps the order inside the pair and asks for no 16-bit
            // alignment of either row.
            std::memcpy(to + 2 * j, from + 2 * (sourceElements - 1 - j), 2);
        }
    }
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
