#pragma once

#include "Media/IPayloadProvider.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class DrawingPrimitiveFactory;
class IDrawingPrimitive;
class SyntheticVideoFrameMaker;

// The picture of synthetic video sources: 55 rectangles bouncing and changing size over a
// colour-sweeping background, in I420. Deterministic: frame n depends only on n and the dimensions.
// Not thread-safe: driven by the one thread that reads its frames.
class StrobeVideoPayloadProvider final : public IPayloadProvider {
public:
    StrobeVideoPayloadProvider(const pipeline::video::Dimensions& dimensions,
                               const pipeline::MediaDurationRational& frameDuration,
                               const pipeline::PayloadIdentifier& identifier,
                               const std::shared_ptr<DrawingPrimitiveFactory>& drawingPrimitiveFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<environment::ITimeProvider>& timeProvider);
    ~StrobeVideoPayloadProvider() override;

    std::shared_ptr<pipeline::Payload> GetNextFrame() override;

private:
    const std::shared_ptr<DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::unique_ptr<SyntheticVideoFrameMaker> frameMaker_;
    const std::shared_ptr<IDrawingPrimitive> primitive_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
