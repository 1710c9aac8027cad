#pragma once

#include "Media/Video/IFrameCompositionStrategy.h"
#include "Media/Video/IGetForegroundBackgroundFramesStrategy.h"
#include "Media/Video/IInsertionInfoStrategy.h"
#include "Media/Video/YuvData.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace memory {
class Buffer;
class BufferFactory;
class DirectPointer;
class IBuffer;
class RecyclingBlockPool;
}  // namespace memory
namespace media {
namespace video {

// Draws scaled foreground frames into a copy of a background frame, all planar I420. Which frame is the
// background, and where each foreground goes, are decided by the two strategies it is given. Scaled
// foregrounds go through scratch memory kept across calls, so calls must not overlap.
class YuvFrameCompositionStrategy final : public IFrameCompositionStrategy {
public:
    YuvFrameCompositionStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IInsertionInfoStrategy>& insertionInfoStrategy,
        const std::shared_ptr<IGetForegroundBackgroundFramesStrategy>& getForegroundBackgroundFramesStrategy)
        : bufferFactory_(bufferFactory),
          insertionInfoStrategy_(insertionInfoStrategy),
          getForegroundBackgroundFramesStrategy_(getForegroundBackgroundFramesStrategy) {}

    // A new frame; the background itself is never written. Invalid input gives the first frame back.
    std::shared_ptr<pipeline::Payload> GetFrameComposition(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) override;

    // True when every frame is I420 video; reports the first that is not.
    bool ValidatePayloads(const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const;

    void Print(std::ostream* stream) const override;

private:
    // A rectangle of luma pixels that a foreground covers completely.
    struct CoveredRegion {
        uint64_t x;
        uint64_t y;
        uint64_t width;
        uint64_t height;
    };

    // A frame for the composition holding the background's bytes, except under the covered regions,
    // which the foregrounds are about to overwrite.
    std::shared_ptr<memory::Buffer> CopyOfBackground(const std::shared_ptr<pipeline::Payload>& background,
                                                     const YuvData& layout);
    // Scales the insertion's frame and draws it into the target, clipped; false when it cannot be scaled.
    bool TryDraw(const InsertionInfo& insertion, const YuvData& target);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<IInsertionInfoStrategy> insertionInfoStrategy_;
    const std::shared_ptr<IGetForegroundBackgroundFramesStrategy> getForegroundBackgroundFramesStrategy_;
    std::shared_ptr<const memory::DirectPointer> scratch_;
    // Blocks of composed frames come back here once downstream lets go of the frames, so steady
    // composition neither allocates nor faults in fresh pages per frame.
    std::shared_ptr<memory::RecyclingBlockPool> outputBlocks_;
    // Kept across calls so that planning the copy allocates nothing.
    std::vector<CoveredRegion> covered_;
    std::vector<bool> coveredFlags_;
    std::vector<std::pair<uint64_t, uint64_t>> rowSpans_;
    std::vector<uint64_t> bandEdges_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
