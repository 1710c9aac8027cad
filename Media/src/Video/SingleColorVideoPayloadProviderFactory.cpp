/*
 * Builds a new single-color provider on each call, taking size, frame duration and identifier from
 * the caller, and the color and shared helpers from the factory's own members.
 */
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"

#include "Media/Video/SingleColorVideoPayloadProvider.h"

namespace tavrin {
namespace media {
namespace video {

// The requested media protocol is ignored and has no effect on the provider.
std::shared_ptr<IPayloadProvider> SingleColorVideoPayloadProviderFactory::CreatePayloadProvider(
    const pipeline::video::Dimensions& dimensions, const pipeline::MediaDurationRational& frameDuration,
    const pipeline::PayloadIdentifier& identifier, pipeline::MediaProtocol /*mediaProtocol*/) const {
    return std::make_shared<SingleColorVideoPayloadProvider>(dimensions, color_, frameDuration, identifier,
                                                             drawingPrimitiveFactory_, payloadFactory_, bufferFactory_,
                                                             timeProvider_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
