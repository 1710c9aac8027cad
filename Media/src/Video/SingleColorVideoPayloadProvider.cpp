/*
 * Produces frames filled with one color. The constructor builds a single Rectangle at the zero
 * offset with the same size that the frame maker gets, and GetNextFrame has the frame maker
 * produce a payload from that same rectangle on every call.
 */
#include "Media/Video/SingleColorVideoPayloadProvider.h"

#include "Media/Video/Rectangle.h"
#include "SyntheticVideoFrameMaker.h"

namespace tavrin {
namespace media {
namespace video {

SingleColorVideoPayloadProvider::SingleColorVideoPayloadProvider(
    const pipeline::video::Dimensions& dimensions, const RgbColor& fillColor,
    const pipeline::MediaDurationRational& frameDuration, const pipeline::PayloadIdentifier& identifier,
    const std::shared_ptr<DrawingPrimitiveFactory>& drawingPrimitiveFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : drawingPrimitiveFactory_(drawingPrimitiveFactory),
      payloadFactory_(payloadFactory),
      frameMaker_(std::make_unique<SyntheticVideoFrameMaker>(dimensions, frameDuration, identifier, bufferFactory,
                                                             timeProvider)),
      primitive_(std::make_shared<Rectangle>(Point::kZero, dimensions, fillColor)) {}

// Defined where SyntheticVideoFrameMaker.h is included, because a unique_ptr needs the complete
// type to delete what it owns.
SingleColorVideoPayloadProvider::~SingleColorVideoPayloadProvider() = default;

std::shared_ptr<pipeline::Payload> SingleColorVideoPayloadProvider::GetNextFrame() {
    return frameMaker_->MakeFrame(*primitive_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
