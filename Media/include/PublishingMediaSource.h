#pragma once

#include "Media/IPublishingMediaSource.h"

#include "Common/Disposable/IWrappableInDisposable.h"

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

// A local source fanned out to the tracks it is published into and stopped once nothing refers to
// it. Each publication's stream keeps the publication and this object alive, so the source lives
// exactly as long as one of those streams keeps its disposables. Must be owned by a shared pointer.
class PublishingMediaSource final : public IPublishingMediaSource,
                                    public disposable::IWrappableInDisposable,
                                    public std::enable_shared_from_this<PublishingMediaSource> {
public:
    PublishingMediaSource(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                          const std::shared_ptr<IMediaSource>& source,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<MediaStreamPublisherFactory>& publisherFactory);

    // Throws what the publisher factory throws (a track without stream origin); the stream is
    // given nothing then.
    void PublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                   const std::shared_ptr<IMuteStrategy>& muteStrategy,
                   const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) override;
    std::shared_ptr<IMediaSource> GetMediaSource() const override { return publishedSource_; }

private:
    const std::shared_ptr<IMediaSource> publishedSource_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<MediaStreamPublisherFactory> publisherFactory_;
};

}  // namespace media
}  // namespace tavrin
