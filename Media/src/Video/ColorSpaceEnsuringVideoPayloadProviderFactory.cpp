/*
 * Decorates another payload provider factory with a check that the requested media protocol is
 * I420, then hands creation over to it.
 */
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"

#include "Common/System/Checks.h"
#include "Media/IPayloadProvider.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<IPayloadProvider> ColorSpaceEnsuringVideoPayloadProviderFactory::CreatePayloadProvider(
    const pipeline::video::Dimensions& dimensions, const pipeline::MediaDurationRational& frameDuration,
    const pipeline::PayloadIdentifier& identifier, pipeline::MediaProtocol mediaProtocol) const {
    // The wrapped synthetic providers draw I420 only.
    TAVRIN_CHECK(mediaProtocol == pipeline::MediaProtocol::kI420,
                 "Conversion of synthetic video into [" << mediaProtocol << "] is not available");
    // No conversion stage is added: the caller gets the wrapped factory's provider as is, so
    // accepting another protocol in the check means converting its output here.
    return videoPayloadProviderFactory_->CreatePayloadProvider(dimensions, frameDuration, identifier, mediaProtocol);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
