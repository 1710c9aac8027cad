/*
 * Wraps one media source in shared layers and publishes it on tracks. The wrapping happens once,
 * in the constructor, and each PublishTo call gives that same wrapped source to a new publisher.
 * The track's stream receives the publisher and a disposable made from this object, so clean-up is
 * tied to the stream.
 */
#include "Media/PublishingMediaSource.h"

#include "Media/AutoStoppingMediaSource.h"
#include "Media/MediaStreamPublisherFactory.h"
#include "Media/MultiOutputMediaSource.h"
#include "Media/RenderDeviceState.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Webrtc/IMediaStreamTrack.h"

namespace tavrin {
namespace media {

PublishingMediaSource::PublishingMediaSource(
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory, const std::shared_ptr<IMediaSource>& source,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<MediaStreamPublisherFactory>& publisherFactory)
    : publishedSource_(std::make_shared<AutoStoppingMediaSource>(
          std::make_shared<MultiOutputMediaSource>(std::make_shared<RenderDeviceState>(eventHandlerFactory), source))),
      disposableFactory_(disposableFactory),
      publisherFactory_(publisherFactory) {}

// The track must already have a stream, and this object must be owned by a shared_ptr, because
// shared_from_this is called below.
void PublishingMediaSource::PublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                      const std::shared_ptr<IMuteStrategy>& muteStrategy,
                                      const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) {
    const auto stream = track->GetIStream();
    auto publisher = publisherFactory_->CreatePublisher(publishedSource_, track, muteStrategy, observer);
    // Ownership of the publisher moves to the stream here; this object keeps no reference to it.
    stream->AddDisposable(std::move(publisher));
    stream->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(
        std::static_pointer_cast<disposable::IWrappableInDisposable>(shared_from_this())));
}

}  // namespace media
}  // namespace tavrin
