/*
 * Pairs a planar YUV plane layout with a direct pointer to the frame's bytes, either for an I420
 * frame of a given size or for an existing payload.
 */
#include "Media/Video/YuvData.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

namespace tavrin {
namespace media {
namespace video {

// The initializers read the parameter named dimensions, which hides the member, so they do not
// depend on the member being set first.
YuvData::YuvData(const pipeline::video::Dimensions& dimensions,
                 const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                 const std::shared_ptr<const memory::DirectPointer>& frameMemory)
    : planeDimensions(YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, dimensions.width,
                                                               dimensions.height)),
      dimensions(dimensions),
      mediaProtocol(pipeline::MediaProtocol::kI420) {
    // The caller's memory is used in place only if it holds the whole frame: 640x360 needs 230400
    // + 2 * 57600 = 345600 bytes. Shorter memory is passed over, and its bytes are not copied into
    // the new buffer.
    if (frameMemory && frameMemory->GetData() && frameMemory->GetLength() >= planeDimensions.totalSize) {
        directPointer = frameMemory;
        return;
    }
    const auto size = static_cast<size_t>(planeDimensions.totalSize);
    const std::shared_ptr<const memory::IBuffer> buffer =
        bufferFactory->CreateBuffer(size, bufferFactory->CalculateBufferCapacity(size));
    directPointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(buffer, 0, buffer->GetSize());
}

YuvData::YuvData(const std::shared_ptr<pipeline::Payload>& payload, const std::shared_ptr<memory::BufferFactory>&)
    : mediaProtocol(payload->GetMediaProtocol()) {
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    // Planes follow the stored size, not the displayed one: I420 stored as 1920x1088 and shown as
    // 1920x1080 has 960x544 chroma planes.
    planeDimensions = YuvFrame::CalculateYuv420PlaneDimensions(
        payload->GetMediaProtocol(), info.storageDimensions.width, info.storageDimensions.height);
    dimensions = info.displayDimensions;
    const auto& data = payload->GetMediaData();
    directPointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
