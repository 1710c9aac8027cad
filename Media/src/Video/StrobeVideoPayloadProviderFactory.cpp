/*
 * Builds a new strobe provider on each call from the given frame size, frame duration and
 * identifier, plus the factories and time provider this object holds; the media protocol argument
 * is not read, so it cannot change the result.
 */
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"

#include "Media/Video/StrobeVideoPayloadProvider.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<IPayloadProvider> StrobeVideoPayloadProviderFactory::CreatePayloadProvider(
    const pipeline::video::Dimensions& dimensions, const pipeline::MediaDurationRational& frameDuration,
    const pipeline::PayloadIdentifier& identifier, pipeline::MediaProtocol /*mediaProtocol*/) const {
    return std::make_shared<StrobeVideoPayloadProvider>(dimensions, frameDuration, identifier, drawingPrimitiveFactory_,
                                                        payloadFactory_, bufferFactory_, timeProvider_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
