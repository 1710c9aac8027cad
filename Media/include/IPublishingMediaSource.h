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

// One local source made ready to be published into any number of media stream tracks.
class IPublishingMediaSource {
public:
    virtual ~IPublishingMediaSource() = default;

    virtual void PublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                           const std::shared_ptr<IMuteStrategy>& muteStrategy,
                           const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) = 0;
    // The source every publication attaches to; the same object on every call.
    virtual std::shared_ptr<IMediaSource> GetMediaSource() const = 0;
};

}  // namespace media
}  // namespace tavrin
