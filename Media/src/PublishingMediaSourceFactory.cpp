/*
 * Creates a publishing source and publishes it on the given track in one step, so the caller
 * receives it already attached.
 */
#include "Media/PublishingMediaSourceFactory.h"

#include "Media/PublishingMediaSource.h"

namespace tavrin {
namespace media {

std::shared_ptr<IPublishingMediaSource> PublishingMediaSourceFactory::CreateAndPublish(
    const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
    const std::shared_ptr<IMuteStrategy>& muteStrategy,
    const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const {
    // PublishTo calls shared_from_this, so the object has to be created through make_shared and
    // not on the stack.
    const auto publishing = std::make_shared<PublishingMediaSource>(eventHandlerFactory_, source, disposableFactory_,
                                                                    mediaStreamPublisherFactory_);
    publishing->PublishTo(track, muteStrategy, observer);
    return publishing;
}

}  // namespace media
}  // namespace tavrin
