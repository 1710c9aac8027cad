#pragma once

#include "Media/Video/IFrameCompositionStrategy.h"

namespace tavrin {
namespace media {
namespace video {

// Passes the first frame on unchanged.
class ReturnFirstFrameCompositionStrategy final : public IFrameCompositionStrategy {
public:
    // Fails on an empty list.
    std::shared_ptr<pipeline::Payload> GetFrameComposition(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) override;

    void Print(std::ostream* stream) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
