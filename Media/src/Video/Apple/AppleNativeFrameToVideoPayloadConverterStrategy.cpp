/*
 * Turns a CMSampleBuffer that carries a CVPixelBuffer into a video payload holding its own copy of
 * the pixels. The format, padding and size are checked first; then the pixel buffer is locked, its
 * image is copied as planar or packed data, the timing is read, and a builder joins the parts.
 * Input that cannot be converted gives false, while a failing platform call throws through the
 * status check macro. The pixel buffer stays locked until the conversion ends, and the handler
 * runs only after that.
 */
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Media/NativeFrameHolder.h"
#include "Media/Video/YuvDimensions.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Video/Apple/AppleNativeFrameHelper.h"
#include "Video/Apple/ApplePlatformStatus.h"

#include <chrono>
#include <limits>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace native = ::tavrin::media::platform::apple;

AppleNativeFrameToVideoPayloadConverterStrategy::AppleNativeFrameToVideoPayloadConverterStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), timeProvider_(timeProvider) {}

// Calls the handler synchronously and at most once. When the result is false the handler has not
// run; exceptions from a platform call or from the handler itself pass through to the caller.
bool AppleNativeFrameToVideoPayloadConverterStrategy::TryConvertToPayload(const NativeFrameHolder& frame,
                                                                          const PayloadHandler& handler) const {
    std::shared_ptr<const pipeline::Payload> payload;
    if (!TryConvertCmSampleBufferToPayload(native::NativeFrameBridge::Retain(frame), &payload)) {
        return false;
    }
    handler(payload);
    return true;
}

bool AppleNativeFrameToVideoPayloadConverterStrategy::TryConvertCmSampleBufferToPayload(
    const std::shared_ptr<native::SampleBuffer>& sampleBuffer, std::shared_ptr<const pipeline::Payload>* out) const {
    // A null sample buffer and one without an image both end up as a null pixel buffer, so the
    // single check below covers the two cases.
    native::PixelBuffer* pixelBuffer = sampleBuffer ? sampleBuffer->GetImageBuffer() : nullptr;
    if (pixelBuffer == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferRef is expected to contain a CVPixelBufferRef, but returned null");
        return false;
    }
    const auto protocol = AppleNativeFrameHelper::TryGetMediaProtocol(pixelBuffer->GetPixelFormatType());
    if (!protocol) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert pixel buffer pixel format [" << pixelBuffer->GetPixelFormatType()
                                                                                   << "] to a media protocol");
        return false;
    }
    size_t left = 0;
    size_t right = 0;
    size_t top = 0;
    size_t bottom = 0;
    pixelBuffer->GetExtendedPixels(&left, &right, &top, &bottom);
    // The copy starts at the buffer's base address and the payload info has sizes but no origin,
    // so padding above or to the left of the picture could not be described to a reader of the
    // payload.
    if (top != 0 || left != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Can only convert native pixel buffers with 0 extra rows on top but got ["
                                       << top << "], and 0 extra columns on the left but got [" << left << "]");
        return false;
    }
    // Storage is the visible picture plus its padding: 1920x1080 with 8 extra rows at the bottom
    // is stored as 1920x1088, while the display size stays 1920x1080.
    const size_t storageWidth = pixelBuffer->GetWidth() + right;
    const size_t storageHeight = pixelBuffer->GetHeight() + bottom;
    // The payload's sizes are 16-bit.
    if (storageWidth > std::numeric_limits<uint16_t>::max() || storageHeight > std::numeric_limits<uint16_t>::max()) {
        // Past this limit the casts to uint16_t below would wrap, so that a width of 65536 would
        // be written as 0.
        TAVRIN_DEBUG_ASSERT(false, "Pixel buffer of [" << storageWidth << "x" << storageHeight
                                                       << "] with its extended pixels is too large for a payload");
        return false;
    }

    // The base addresses may be read by the CPU only between lock and unlock, and both calls must
    // be given the same flags. A failed lock throws before the guard below exists, so no unlock is
    // made without a lock.
    TAVRIN_CHECK_PLATFORM_STATUS(pixelBuffer->LockBaseAddress(native::kPixelBufferLockReadOnly),
                                 "CVPixelBufferLockBaseAddress(pixelBuffer, kCVPixelBufferLock_ReadOnly)");
    // Runs on each way out, including a throw from the timing calls below. That is why a failed
    // unlock is only logged: throwing while another exception unwinds the stack would end the
    // process.
    const system::ScopeExit unlock([pixelBuffer] {
        const auto status = pixelBuffer->UnlockBaseAddress(native::kPixelBufferLockReadOnly);
        if (status != native::kNoError) {
            ApplePlatformStatus::Log(status, "CVPixelBufferUnlockBaseAddress(pixelBuffer, kCVPixelBufferLock_ReadOnly)",
                                     __FILE__, __LINE__);
        }
    });

    std::shared_ptr<memory::Buffer> buffer;
    if (pixelBuffer->IsPlanar()) {
        // The plane layout is computed from the storage size, not the visible size, so the padding
        // on the right and at the bottom is part of the allocated image.
        const YuvDimensions dimensions =
            YuvFrame::CalculateYuv420PlaneDimensions(*protocol, storageWidth, storageHeight);
        const auto size = static_cast<size_t>(dimensions.totalSize);
        buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
        if (!AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(buffer->GetDirectPointer()->GetPointer(), dimensions,
                                                              *protocol, *pixelBuffer)) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to copy planar pixel buffer");
            return false;
        }
    } else {
        const uint8_t* base = pixelBuffer->GetBaseAddress();
        if (base == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to access Pixel Buffer base address");
            TAVRIN_DEBUG_ASSERT(false, "Failed to copy non-planar pixel buffer");
            return false;
        }
        // Packed formats have one plane without gaps between rows in the payload: at 4 bytes a
        // pixel, 1280x720 gives rows of 5120 bytes and 3686400 bytes in total.
        const size_t pixelSize = YuvFrame::GetPixelSizeInBytes(*protocol);
        const size_t size = pixelSize * storageWidth * storageHeight;
        buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
        // The two strides are passed apart because the platform may pad its rows: the source moves
        // on by GetBytesPerRow, the payload by exactly one storage row.
        AppleNativeFrameHelper::CopyPlane(buffer->GetDirectPointer(0, size)->GetPointer(), pixelSize * storageWidth,
                                          base, 0, pixelBuffer->GetBytesPerRow(), storageHeight, pixelSize, false);
    }

    // With room for 0 entries and a null array the call only reports how many timing entries there
    // are. With none, time stamp and duration both stay 0.
    size_t timingCount = 0;
    TAVRIN_CHECK_PLATFORM_STATUS(sampleBuffer->GetSampleTimingInfoArray(0, nullptr, &timingCount),
                                 "CMSampleBufferGetSampleTimingInfoArray(sampleBuffer, 0, nullptr, &timingCount)");
    std::chrono::microseconds timeStamp(0);
    std::chrono::microseconds duration(0);
    if (timingCount >= 1) {
        native::SampleTimingInfo timingInfo;
        TAVRIN_CHECK_PLATFORM_STATUS(sampleBuffer->GetSampleTimingInfo(0, &timingInfo),
                                     "CMSampleBufferGetSampleTimingInfo(sampleBuffer, 0, &timingInfo)");
        // An invalid duration means that the frame came without one and is stored as 0 rather than
        // converted.
        duration = native::CompareTime(timingInfo.duration, native::kTimeInvalid) == 0
                       ? std::chrono::microseconds(0)
                       : AppleNativeFrameHelper::ToPayloadTime(timingInfo.duration);
        timeStamp = AppleNativeFrameHelper::ToPayloadTime(timingInfo.presentationTimeStamp);
    }
    // Steady clock time serves as both local and segment start time stamp. It shows when the
    // conversion took place and is unrelated to the frame's own presentation time.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        timeProvider_->GetSteadyClockTimePoint().time_since_epoch());

    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kNone;
    // These casts keep their values because the display size is no larger than the storage size
    // that was checked against the 16-bit limit.
    info.displayDimensions = {static_cast<uint16_t>(pixelBuffer->GetWidth()),
                              static_cast<uint16_t>(pixelBuffer->GetHeight())};
    info.storageDimensions = {static_cast<uint16_t>(storageWidth), static_cast<uint16_t>(storageHeight)};
    info.sourceDeviceFacingMode = pipeline::SourceDeviceFacingMode::kUndefined;
    info.frameNumber = -1;
    info.interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    // The output is assigned in one step at the end, so a false result or an exception leaves the
    // caller's pointer as it was. The pixel memory is moved into the payload as const, and
    // sequence number and RTP time stamp are fixed at 0 because the sample buffer supplies
    // neither.
    pipeline::PayloadBuilder builder;
    *out = builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
               .WithMediaType(pipeline::MediaType::kVideo)
               .WithMediaProtocol(*protocol)
               .WithSequenceNumber(0)
               .WithLocalTimeStamp(now)
               .WithSegmentStartTimeStamp(now)
               .WithTimeStamp(timeStamp)
               .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kArbitrary)
               .WithDuration(duration)
               .WithRtpTimeStamp(0)
               .WithMarker(pipeline::MediaMarker::kNone)
               .WithPayloadInfo(pipeline::PayloadInfo(info))
               .BuildPayload();
    return true;
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
