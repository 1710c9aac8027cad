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
