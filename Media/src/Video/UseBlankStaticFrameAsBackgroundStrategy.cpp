/*
 * Supplies one fixed black frame as the background of every composition and leaves all input
 * frames as foreground. The usual path is to allocate a payload with CreateBackgroundPayload and
 * pass it to the constructor, which overwrites its content. From then on the same payload is
 * shared by all callers, so writing to it would show up in every later composition.
 */
#include "Video/UseBlankStaticFrameAsBackgroundStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <cstring>

namespace tavrin {
namespace media {
namespace video {

// The payload must not be null, since Print dereferences it, and its buffer is overwritten, so the
// caller must not pass a frame whose picture is still needed.
UseBlankStaticFrameAsBackgroundStrategy::UseBlankStaticFrameAsBackgroundStrategy(
    const std::shared_ptr<pipeline::Payload>& background)
    : background_(background), backgroundView_(background, nullptr) {
    // Blanked once: compositions draw into copies of the background, never into it, so it stays blank.
    uint8_t* planes = backgroundView_.directPointer->GetPointer();
    if (planes != nullptr) {
        const auto& layout = backgroundView_.planeDimensions;
        std::memset(planes, 0, layout.planeSizes[0]);
        // One call fills both chroma planes, which relies on U and V following Y without gaps. For
        // a 4x2 frame that is 8 luma bytes of 0, then 2 + 2 bytes of 128, the neutral chroma
        // value; zeros there would give green instead of black.
        std::memset(planes + layout.planeSizes[0], 128, layout.planeSizes[1] + layout.planeSizes[2]);
    }
}

std::shared_ptr<pipeline::Payload> UseBlankStaticFrameAsBackgroundStrategy::CreateBackgroundPayload(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<pipeline::PayloadFactory>& /*payloadFactory*/,
    const pipeline::video::Dimensions& dimensions) {
    const auto layout =
        YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, dimensions.width, dimensions.height);
    // The buffer is sized by the sum of the three planes, with storage and display dimensions
    // equal, so the layout the constructor writes matches the allocation.
    const auto size = static_cast<size_t>(layout.totalSize);
    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kNone;
    info.displayDimensions = dimensions;
    info.storageDimensions = dimensions;
    info.sourceDeviceFacingMode = pipeline::SourceDeviceFacingMode::kUndefined;
    info.frameNumber = -1;
    info.interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithMediaData(bufferFactory->CreateBuffer(size, bufferFactory->CalculateBufferCapacity(size)))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// Returns the same pointer each time without allocating, whatever the number of frames.
std::shared_ptr<pipeline::Payload> UseBlankStaticFrameAsBackgroundStrategy::GetBackgroundFrame(
    const std::vector<std::shared_ptr<pipeline::Payload>>& /*frames*/) const {
    return background_;
}

// No frame is taken out to serve as background, so the list comes back in full and in order; an
// empty list leaves the bare background.
std::vector<std::shared_ptr<pipeline::Payload>> UseBlankStaticFrameAsBackgroundStrategy::GetForegroundFrames(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    return frames;
}

void UseBlankStaticFrameAsBackgroundStrategy::Print(std::ostream* stream) const {
    *stream << "UseBlankStaticFrameAsBackgroundStrategy[backgroundDimensions="
            << background_->GetPayloadInfo().GetVideoInfo().displayDimensions << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
