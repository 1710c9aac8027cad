#include "Video/YuvFrameCompositionStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/System/Checks.h"
#include "Media/Video/YuvData.h"
#include "Media/Video/YuvFrame.h"
#include "Media/Video/YuvUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {

namespace {

// Composed frames kept for reuse: enough for the frames an encoder and a queue hold at once.
constexpr size_t kYuvCompositionKeptOutputBlocks = 8;

}  // namespace

std::shared_ptr<memory::Buffer> YuvFrameCompositionStrategy::CopyOfBackground(
    const std::shared_ptr<const memory::IBuffer>& data) {
    const size_t size = data ? data->GetSize() : 0;
    if (size == 0) {
        return bufferFactory_->CreateBuffer(0, 0);
    }
    if (!outputBlocks_ || outputBlocks_->GetBlockSize() != size) {
        outputBlocks_ = std::make_shared<memory::RecyclingBlockPool>(size, kYuvCompositionKeptOutputBlocks);
    }
    const auto pool = outputBlocks_;
    const std::shared_ptr<uint8_t> block(static_cast<uint8_t*>(pool->Take()),
                                         [pool](uint8_t* taken) { pool->Give(taken); });
    auto copy = std::make_shared<memory::Buffer>(size, size, block);
    uint8_t* to = block.get();
    data->Visit([&to](const uint8_t* from, size_t length) {
        std::memcpy(to, from, length);
        to += length;
    });
    return copy;
}

bool YuvFrameCompositionStrategy::ValidatePayloads(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    for (const auto& frame : frames) {
        if (frame->GetMediaType() != pipeline::MediaType::kVideo) {
            TAVRIN_DEBUG_ASSERT(false, "Cannot process non-Video packets, received: [" << frame->GetMediaType() << "]");
        } else if (frame->GetMediaProtocol() != pipeline::MediaProtocol::kI420) {
            TAVRIN_DEBUG_ASSERT(false, "Input format cannot be processed: [" << frame->GetMediaProtocol() << "]. Only ["
                                                                             << pipeline::MediaProtocol::kI420
                                                                             << "] supported");
        } else {
            continue;
        }
        TAVRIN_DEBUG_ASSERT(false, "YuvFrameCompositionStrategy validation failed for input payload");
        return false;
    }
    return true;
}

std::shared_ptr<pipeline::Payload> YuvFrameCompositionStrategy::GetFrameComposition(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) {
    if (!ValidatePayloads(frames)) {
        return frames.front();
    }
    const auto background = getForegroundBackgroundFramesStrategy_->GetBackgroundFrame(frames);
    const auto foregrounds = getForegroundBackgroundFramesStrategy_->GetForegroundFrames(frames);
    const auto insertions = insertionInfoStrategy_->GetInsertionsInfo(
        background->GetPayloadInfo().GetVideoInfo().displayDimensions, foregrounds);

    pipeline::PayloadBuilder builder(background);
    const auto output = builder.WithMediaData(CopyOfBackground(background->GetMediaData())).BuildPayload();
    const YuvData target(output, nullptr);

    for (const auto& insertion : insertions) {
        const YuvData source(insertion.payload, nullptr);
        if (insertion.dimensions.width == 0 || insertion.dimensions.height == 0) {
            break;
        }
        // A frame wholly inside the target is scaled in place: same bytes, one copy less.
        if (YuvUtilities::TryScaleYuvFrameIntoRegion(source, target, insertion.dimensions, insertion.position)) {
            continue;
        }
        const auto scaledSize = static_cast<size_t>(
            YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, insertion.dimensions.width,
                                                     insertion.dimensions.height)
                .totalSize);
        const size_t sourceSize = source.directPointer ? source.directPointer->GetLength() : 0;
        // Grown, never shrunk: twice the largest source seen, or the largest scaled frame when
        // upscaling asks for more, so steady input allocates nothing here.
        if (!scratch_ || scratch_->GetLength() < sourceSize || scratch_->GetLength() < scaledSize) {
            const size_t size = std::max(2 * sourceSize, scaledSize);
            const std::shared_ptr<const memory::IBuffer> block =
                bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
            scratch_ = block->GetDirectPointer();
        }
        const YuvData scaled(insertion.dimensions, nullptr, scratch_);
        if (!YuvUtilities::TryScaleYuvFrame(source, scaled) || scaled.mediaProtocol != pipeline::MediaProtocol::kI420 ||
            target.mediaProtocol != pipeline::MediaProtocol::kI420) {
            break;
        }
        for (size_t plane = 0; plane < 3; ++plane) {
            YuvUtilities::InsertYuvPlane(scaled, target, insertion.position, plane);
        }
    }
    return output;
}

void YuvFrameCompositionStrategy::Print(std::ostream* stream) const {
    *stream << "YuvFrameCompositionStrategy[insertionInfoStrategy=";
    insertionInfoStrategy_->Print(stream);
    *stream << ", getForegroundBackgroundFramesStrategy=";
    getForegroundBackgroundFramesStrategy_->Print(stream);
    *stream << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
