/*
 * Copies the image of a video payload into a CVPixelBuffer and delivers it wrapped in a
 * CMSampleBuffer. The handler overloads and the direct ones meet in one path: a helper makes the
 * sample buffer, around a given pixel buffer if there is one, and the fill step locks it and
 * copies row by row, mirrored on request. Data that does not fit gives false, and a failed lock
 * throws. In both cases the half-filled sample buffer is released and does not reach the caller.
 */
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Media/Video/YuvDimensions.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Video/Apple/AppleNativeFrameHelper.h"
#include "Video/Apple/ApplePlatformStatus.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace native = ::tavrin::media::platform::apple;

AppleVideoPayloadToNativeFrameConverterStrategy::AppleVideoPayloadToNativeFrameConverterStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : colorSpaceConversionFilter_(bufferFactory, payloadFactory, logger, {pipeline::MediaProtocol::kI420}) {}

// Frames delivered through a handler are not mirrored and get no pixel buffer from the caller;
// both choices exist only in the direct overloads. The handler runs synchronously, so a frame that
// is needed after it returns must be retained there.
bool AppleVideoPayloadToNativeFrameConverterStrategy::TryConvertToNativeFrame(
    const std::shared_ptr<const pipeline::Payload>& payload, const NativeFrameHandler& handler) {
    std::shared_ptr<native::SampleBuffer> sampleBuffer;
    if (!TryConvertToCmSampleBuffer(payload, false, &sampleBuffer)) {
        return false;
    }
    // The holder owns the converter's reference; it is released when the holder ends, after the
    // handler, whether it returns or throws.
    const NativeFrameHolder holder = native::NativeFrameBridge::MakeHolder(std::move(sampleBuffer));
    handler(holder);
    return true;
}

// Tries to bring the payload into the wanted format first. If the filter gives no result, the
// original payload goes on in its own format, so true does not prove that the frame has the
// requested format. The const cast is there because the filter takes a pointer to a non-const
// payload.
bool AppleVideoPayloadToNativeFrameConverterStrategy::TryConvertToNativeFrame(
    const std::shared_ptr<const pipeline::Payload>& payload, const pipeline::MediaProtocol& protocol,
    const NativeFrameHandler& handler) {
    const auto converted =
        colorSpaceConversionFilter_.TryConvertTo(std::const_pointer_cast<pipeline::Payload>(payload), protocol);
    return TryConvertToNativeFrame(converted ? std::shared_ptr<const pipeline::Payload>(*converted) : payload, handler);
}

// The caller's pointer is written only after both steps have succeeded. A null existing pixel
// buffer is allowed here, as the shorter overload passes one.
bool AppleVideoPayloadToNativeFrameConverterStrategy::TryConvertToCmSampleBuffer(
    const std::shared_ptr<const pipeline::Payload>& payload,
    const std::shared_ptr<native::PixelBuffer>& existingPixelBuffer, bool mirror,
    std::shared_ptr<native::SampleBuffer>* out) const {
    std::shared_ptr<native::SampleBuffer> sampleBuffer;
    if (!AppleNativeFrameHelper::TryAllocateSampleBufferFromPayloadWithExistingPixelBuffer(payload, existingPixelBuffer,
                                                                                           &sampleBuffer)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create an empty sample buffer from payload [" << *payload << "]");
        return false;
    }
    if (!TryFillSampleBuffer(payload, &sampleBuffer, mirror)) {
        return false;
    }
    *out = std::move(sampleBuffer);
    return true;
}

bool AppleVideoPayloadToNativeFrameConverterStrategy::TryConvertToCmSampleBuffer(
    const std::shared_ptr<const pipeline::Payload>& payload, bool mirror,
    std::shared_ptr<native::SampleBuffer>* out) const {
    return TryConvertToCmSampleBuffer(payload, nullptr, mirror, out);
}

// Expects a sample buffer that already has an image buffer, since the pointer is used without a
// check. On false or an exception the caller's sample buffer pointer has been reset.
bool AppleVideoPayloadToNativeFrameConverterStrategy::TryFillSampleBuffer(
    const std::shared_ptr<const pipeline::Payload>& payload, std::shared_ptr<native::SampleBuffer>* sampleBuffer,
    bool mirror) const {
    // Declared before the unlock guard on purpose. Guards run in reverse order, so the pixel
    // buffer is unlocked first and its sample buffer released afterwards; the other way round, the
    // unlock could use a pixel buffer that is already gone.
    system::ScopeExit release([sampleBuffer] { sampleBuffer->reset(); });
    native::PixelBuffer* pixelBuffer = (*sampleBuffer)->GetImageBuffer();
    // Flag 0 asks for read and write access, and the unlock has to pass the same value.
    TAVRIN_CHECK_PLATFORM_STATUS(pixelBuffer->LockBaseAddress(0),
                                 "CVPixelBufferLockBaseAddress(pixelBuffer, kReadWrite)");
    system::ScopeExit unlock([pixelBuffer] {
        const auto status = pixelBuffer->UnlockBaseAddress(0);
        if (status != native::kNoError) {
            ApplePlatformStatus::Log(status, "CVPixelBufferUnlockBaseAddress(pixelBuffer, kReadWrite)", __FILE__,
                                     __LINE__);
        }
    });

    const pipeline::MediaProtocol protocol = payload->GetMediaProtocol();
    const auto& videoInfo = payload->GetPayloadInfo().GetVideoInfo();
    const auto storageWidth = static_cast<size_t>(videoInfo.storageDimensions.width);
    const auto storageHeight = static_cast<size_t>(videoInfo.storageDimensions.height);
    const auto& data = payload->GetMediaData();
    // A payload without data counts as 0 bytes long, so the length checks below turn it away for
    // an image of at least one byte.
    const size_t dataSize = data ? data->GetSize() : 0;
    // The pixel buffer, not the payload's format, decides which branch runs. The payload must then
    // match the layout found there.
    const bool planar = pixelBuffer->IsPlanar();
    bool copied = true;
    if (planar) {
        const YuvDimensions dimensions =
            YuvFrame::CalculateYuv420PlaneDimensions(protocol, storageWidth, storageHeight);
        const size_t planes = YuvFrame::GetNumberOfPlanes(protocol);
        // A three-plane I420 payload, for example, cannot go into a two-plane NV12 pixel buffer:
        // the planes are copied one to one and chroma is not interleaved here.
        if (pixelBuffer->GetPlaneCount() != planes) {
            TAVRIN_DEBUG_ASSERT(false, "Pixel Buffer has [" << pixelBuffer->GetPlaneCount()
                                                            << "] planes, incoming payload has [" << planes << "]");
            copied = false;
        } else if (dataSize < dimensions.totalSize) {
            // Never read past a short payload.
            TAVRIN_DEBUG_ASSERT(false, "Payload data of [" << dataSize << "] bytes is shorter than its image of ["
                                                           << dimensions.totalSize << "] bytes");
            copied = false;
        } else {
            // The source object has to outlive the loop, because each plane is read through its
            // pointer.
            const auto source = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, dataSize);
            size_t offset = 0;
            // Planes lie one after another in the payload. In a 640x480 NV12 image with a stride
            // of 640, plane 0 takes 307200 bytes, so plane 1 is read from offset 307200.
            for (size_t plane = 0; plane < planes && copied; ++plane) {
                uint8_t* destination = pixelBuffer->GetBaseAddressOfPlane(plane);
                if (destination == nullptr) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to access Pixel Buffer plane [" << plane << "] base address");
                    copied = false;
                    break;
                }
                const size_t stride = YuvFrame::GetPlaneRowStride(plane, dimensions);
                const size_t height = YuvFrame::GetPlaneHeight(plane, dimensions);
                // Never more rows than the pixel buffer's plane has.
                const size_t rows = std::min(height, pixelBuffer->GetHeightOfPlane(plane));
                AppleNativeFrameHelper::CopyPlane(destination, pixelBuffer->GetBytesPerRowOfPlane(plane),
                                                  source->GetPointer(), offset, stride, rows,
                                                  YuvFrame::GetPixelSizeInBytes(protocol, plane), mirror);
                // The offset moves on by the payload's full plane height, not by the rows copied.
                // Otherwise a plane cut short by the pixel buffer would make the next one start
                // too early.
                offset += height * stride;
            }
        }
    } else {
        uint8_t* destination = pixelBuffer->GetBaseAddress();
        if (destination == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to access Pixel Buffer base address");
            copied = false;
        } else {
            // Packed payload rows follow each other without padding: 1280 pixels of 4 bytes make a
            // stride of 5120, and 720 rows need at least 3686400 bytes. The pixel buffer's rows
            // may be longer, so its own stride is passed separately.
            const size_t pixelSize = YuvFrame::GetPixelSizeInBytes(protocol);
            const size_t stride = storageWidth * pixelSize;
            if (dataSize < stride * storageHeight) {
                TAVRIN_DEBUG_ASSERT(false, "Payload data of [" << dataSize << "] bytes is shorter than its image of ["
                                                               << stride * storageHeight << "] bytes");
                copied = false;
            } else {
                // Padding rows belong to the writable area. With a height of 1080 and 8 extra rows
                // below, a payload of 1088 storage rows is copied whole; counting the visible
                // height alone would drop its last 8 rows.
                size_t top = 0;
                size_t bottom = 0;
                pixelBuffer->GetExtendedPixels(nullptr, nullptr, &top, &bottom);
                const size_t rows = std::min(storageHeight, top + pixelBuffer->GetHeight() + bottom);
                const auto source = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, dataSize);
                AppleNativeFrameHelper::CopyPlane(destination, pixelBuffer->GetBytesPerRow(), source->GetPointer(), 0,
                                                  stride, rows, pixelSize, mirror);
            }
        }
    }
    // Failures from both branches meet here so that the payload is named in the log. Returning now
    // lets the guards unlock the pixel buffer and then release the sample buffer.
    if (!copied) {
        if (planar) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to copy planar payload [" << *payload << "] to pixel buffer");
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Unable to copy payload [" << *payload << "] to pixel buffer");
        }
        return false;
    }
    // Cancels only the release. The unlock guard still runs, so the caller receives a filled and
    // unlocked buffer.
    release.Dismiss();
    return true;
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
