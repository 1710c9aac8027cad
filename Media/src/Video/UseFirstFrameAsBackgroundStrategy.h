#pragma once

#include "Media/Video/IGetForegroundBackgroundFramesStrategy.h"

namespace tavrin {
namespace media {
namespace video {

// The first frame is the background; the others are drawn over it.
class UseFirstFrameAsBackgroundStrategy final : public IGetForegroundBackgroundFramesStrategy {
public:
    // Fails on an empty list.
    std::shared_ptr<pipeline::Payload> GetBackgroundFrame(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;
    std::vector<std::shared_ptr<pipeline::Payload>> GetForegroundFrames(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;

    void Print(std::ostream* stream) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
