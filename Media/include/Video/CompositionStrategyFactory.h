#pragma once

#include "Media/Video/IComposition.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
class IFrameCompositionStrategy;

// Makes the strategies that lay out the inputs of a video composition.
class CompositionStrategyFactory final {
public:
    static constexpr float kMaximalRelativeThumbnailHeight = 0.3f;

    CompositionStrategyFactory(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : payloadFactory_(payloadFactory), bufferFactory_(bufferFactory) {}

    // Grid over a blank background, thumbnails over the first frame, or the first frame alone. Throws
    // TavrinException for a layout type it does not know.
    std::shared_ptr<IFrameCompositionStrategy> CreateCompositionStrategy(const IComposition::Options& options) const;

    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
