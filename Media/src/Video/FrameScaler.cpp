/*
 * Crops an I420 frame around its centre and scales the result to a target size with libyuv. The
 * payload method checks the media type and format, has the frame method do the pixel work in a new
 * buffer, and then wraps that buffer in a payload with updated dimensions. When scaling is not
 * possible, the caller gets the original payload back.
 */
#include "Media/Video/FrameScaler.h"

#include "Media/Video/YuvFrame.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <libyuv/scale.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

// libyuv takes dimensions as int, and a larger value could turn negative in the cast; a negative
// source height would mean a flipped image.
bool FitsLibyuv(const Dimensions& d) {
    return d.width <= INT_MAX && d.height <= INT_MAX;
}

}  // namespace

// The result can be the input payload itself, still at its old size, so callers must read the
// dimensions from the result rather than assume the target was reached.
std::shared_ptr<pipeline::Payload> FrameScaler::ScaleFramePayload(const std::shared_ptr<pipeline::Payload>& payload,
                                                                  const Dimensions& crop,
                                                                  const Dimensions& target) const {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        TAVRIN_DEBUG_ASSERT(false, "FrameScaler requires video payload, received [" << payload->GetMediaType() << "]");
        return payload;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kI420) {
        TAVRIN_DEBUG_ASSERT(
            false, "FrameScaler requires I420 media protocol, received [" << payload->GetMediaProtocol() << "]");
        return payload;
    }
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    TAVRIN_DEBUG_ASSERT(info.interlacingMode == pipeline::video::InterlacingMode::kProgressive,
                        "FrameScaler expects progressive input.");
    const auto scaled =
        TryScaleI420Frame(payload->GetMediaData(), info.displayDimensions, info.storageDimensions, crop, target);
    if (!scaled) {
        return payload;
    }
    // Starts from a fresh info, so only the marker and the facing mode carry over from the source.
    // Display and storage sizes are equal because the new buffer is laid out for the target alone.
    pipeline::video::VideoPayloadInfo scaledInfo;
    scaledInfo.marker = info.marker;
    scaledInfo.displayDimensions = target;
    scaledInfo.storageDimensions = target;
    scaledInfo.sourceDeviceFacingMode = info.sourceDeviceFacingMode;
    scaledInfo.frameNumber = -1;  // all bits set
    scaledInfo.interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(*scaled))
        .WithPayloadInfo(pipeline::PayloadInfo(scaledInfo));
    return builder.BuildPayloadWithMoving();
}

// Returns none when the frame does not fit its stated layout or libyuv reports an error. The
// storage size describes how rows lie in memory, and the display size the visible part within it.
boost::optional<std::shared_ptr<memory::Buffer>> FrameScaler::TryScaleI420Frame(
    const std::shared_ptr<const memory::IBuffer>& frame, const Dimensions& display, const Dimensions& storage,
    const Dimensions& crop, const Dimensions& target) const {
    const YuvDimensions source =
        YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, storage.width, storage.height);
    // The frame's size and layout come from outside: never read past its data.
    if (frame->GetSize() < source.totalSize || display.width > storage.width || display.height > storage.height ||
        !FitsLibyuv(storage) || !FitsLibyuv(target)) {
        TAVRIN_DEBUG_ASSERT(false, "Frame of [" << frame->GetSize() << "] bytes does not hold its storage layout ["
                                                << storage << "] of [" << source.totalSize << "] bytes or display ["
                                                << display << "]");
        return boost::none;
    }
    // The base pointer below comes from this object, so it must stay in scope until scaling is
    // done.
    const auto sourcePointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(frame, 0, frame->GetSize());
    const YuvDimensions destination =
        YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, target.width, target.height);
    auto output = bufferFactory_->CreateBuffer(destination.totalSize,
                                               bufferFactory_->CalculateBufferCapacity(destination.totalSize));
    const auto outputPointer = output->GetDirectPointer(0, destination.totalSize);
    TAVRIN_DEBUG_ASSERT(crop.width <= display.width, "The cropping dimension [" << crop
                                                                                << "] must be smaller than the source "
                                                                                   "dimension ["
                                                                                << display << "]");
    // The crop is clamped to the display area on both axes, so the region read stays within the
    // visible picture.
    const uint64_t cw = std::min(crop.width, display.width);
    const uint64_t ch = std::min(crop.height, display.height);
    // Centres the crop in the display area, not in storage, which keeps padding out of the
    // picture: a 960x720 crop of a 1280x720 display starts at column 160, row 0.
    const uint64_t ox = (display.width - cw) / 2;
    const uint64_t oy = (display.height - ch) / 2;
    const uint8_t* base = sourcePointer->GetPointer();
    // Each plane starts at the crop offset but keeps the stride of the full storage row, so
    // stepping down a row skips the cropped sides.
    const auto plane = [&](size_t index) {
        return static_cast<const uint8_t*>(YuvFrame::GetPlaneAddressWithOffset(index, base, source, ox, oy));
    };
    const auto stride = [](size_t index, const YuvDimensions& layout) {
        return static_cast<int>(YuvFrame::GetPlaneRowStride(index, layout));
    };
    // The output planes lie back to back in one buffer. A null start is carried through to all
    // three, since adding to a null pointer is undefined; libyuv then returns an error.
    uint8_t* out0 = outputPointer->GetPointer();
    uint8_t* out1 = out0 == nullptr ? nullptr : out0 + destination.planeSizes[0];
    uint8_t* out2 = out1 == nullptr ? nullptr : out1 + destination.planeSizes[1];
    // The box filter averages the source pixels behind each output pixel, which limits aliasing
    // when shrinking. The source size passed is that of the crop, not of the whole frame.
    const int result = libyuv::I420Scale(
        plane(0), stride(0, source), plane(1), stride(1, source), plane(2), stride(2, source), static_cast<int>(cw),
        static_cast<int>(ch), out0, stride(0, destination), out1, stride(1, destination), out2, stride(2, destination),
        static_cast<int>(target.width), static_cast<int>(target.height), libyuv::kFilterBox);
    // libyuv returns nonzero for arguments it rejects, such as a zero width or height. The new
    // buffer is then discarded.
    if (result != 0) {
        TAVRIN_DEBUG_ASSERT(false, "libyuv scale failed with result [" << result << "]");
        return boost::none;
    }
    return output;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
