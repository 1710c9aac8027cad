/*
 * Declares a frame source that is set up once with a size, a colour, a frame duration and an
 * identifier, and then gives its frames one at a time through GetNextFrame. The drawing primitive
 * and the frame maker are held for the provider's whole life. The buffer factory and the time
 * provider have no member here, so they serve only the constructor and the objects it builds.
 */
#pragma once

#include "Media/IPayloadProvider.h"
#include "Media/Video/RgbColor.h"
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

// I420 frames of one colour, stamped like every synthetic video frame. Not thread-safe.
class SingleColorVideoPayloadProvider final : public IPayloadProvider {
public:
    SingleColorVideoPayloadProvider(const pipeline::video::Dimensions& dimensions, const RgbColor& fillColor,
                                    const pipeline::MediaDurationRational& frameDuration,
                                    const pipeline::PayloadIdentifier& identifier,
                                    const std::shared_ptr<DrawingPrimitiveFactory>& drawingPrimitiveFactory,
                                    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                    const std::shared_ptr<environment::ITimeProvider>& timeProvider);
    // Must be defined where SyntheticVideoFrameMaker is complete: deleting it through the
    // unique_ptr below needs the full type, which is only declared here.
    ~SingleColorVideoPayloadProvider() override;

    std::shared_ptr<pipeline::Payload> GetNextFrame() override;

private:
    const std::shared_ptr<DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::unique_ptr<SyntheticVideoFrameMaker> frameMaker_;
    // Initialised last, so its initialiser may use the members above; moving it up would take that
    // away.
    const std::shared_ptr<IDrawingPrimitive> primitive_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
