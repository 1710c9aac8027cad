#pragma once

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace media {

class IMediaSource;
class IMuteStrategy;
class IPayloadPipelineObserver;
class IPublishingMediaSource;

// Creates publishing media sources and publishes them into media stream tracks.
class IPublishingMediaSourceFactory {
public:
    virtual ~IPublishingMediaSourceFactory() = default;

    // Wraps the source and publishes it into its first track.
    virtual std::shared_ptr<IPublishingMediaSource> CreateAndPublish(
        const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
        const std::shared_ptr<IMuteStrategy>& muteStrategy,
        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const = 0;
};

}  // namespace media
}  // namespace tavrin
