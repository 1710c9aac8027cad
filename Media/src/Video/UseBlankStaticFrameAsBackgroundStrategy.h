#pragma once

#include "Media/Video/IGetForegroundBackgroundFramesStrategy.h"
#include "Media/Video/YuvData.h"
#include "Pipeline/Video/Dimensions.h"

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// A black frame of fixed size is the background; every frame is drawn over it. The one background
// buffer is blanked when the strategy is made and handed out for every composition, which copies it.
class UseBlankStaticFrameAsBackgroundStrategy final : public IGetForegroundBackgroundFramesStrategy {
public:
    explicit UseBlankStaticFrameAsBackgroundStrategy(const std::shared_ptr<pipeline::Payload>& background);

    // A contiguous I420 frame of the given size; its content is left to the caller.
    static std::shared_ptr<pipeline::Payload> CreateBackgroundPayload(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory, const pipeline::video::Dimensions& dimensions);

    // The stored background (Y 0, U and V 128); the frames are not read.
    std::shared_ptr<pipeline::Payload> GetBackgroundFrame(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;
    std::vector<std::shared_ptr<pipeline::Payload>> GetForegroundFrames(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<pipeline::Payload> background_;
    const YuvData backgroundView_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
