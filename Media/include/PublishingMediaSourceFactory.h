#pragma once

#include "Media/IPublishingMediaSourceFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
class MediaStreamPublisherFactory;

// Creates a publishing media source and publishes it into a media stream track.
class PublishingMediaSourceFactory final : public IPublishingMediaSourceFactory {
public:
    PublishingMediaSourceFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<MediaStreamPublisherFactory>& mediaStreamPublisherFactory,
                                 const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : disposableFactory_(disposableFactory),
          mediaStreamPublisherFactory_(mediaStreamPublisherFactory),
          eventHandlerFactory_(eventHandlerFactory) {}

    // Throws what the publication throws; the new publishing source is released then, which stops
    // the source.
    std::shared_ptr<IPublishingMediaSource> CreateAndPublish(
        const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
        const std::shared_ptr<IMuteStrategy>& muteStrategy,
        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const override;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<MediaStreamPublisherFactory>& GetMediaStreamPublisherFactory() const {
        return mediaStreamPublisherFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<MediaStreamPublisherFactory> mediaStreamPublisherFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace media
}  // namespace tavrin
