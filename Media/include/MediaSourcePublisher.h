#pragma once

#include "Media/IMediaSourcePublisher.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace media {
class IPublishingMediaSourceFactory;
class MuteStrategyFactory;
namespace audio {
class IAudioSourceBuilder;
}  // namespace audio
namespace video {
class IVideoSourceBuilder;
}  // namespace video

// Publishes local media to media stream tracks: builds the source through the audio or video source
// builder factory and takes the mute strategy for the track's media type from the mute strategy factory.
class MediaSourcePublisher : public IMediaSourcePublisher {
public:
    MediaSourcePublisher(const std::shared_ptr<IPublishingMediaSourceFactory>& publishingMediaSourceFactory,
                         const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>&
                             audioSourceBuilderFactory,
                         const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>&
                             videoSourceBuilderFactory,
                         const std::shared_ptr<MuteStrategyFactory>& muteStrategyFactory)
        : publishingMediaSourceFactory_(publishingMediaSourceFactory),
          audioSourceBuilderFactory_(audioSourceBuilderFactory),
          videoSourceBuilderFactory_(videoSourceBuilderFactory),
          muteStrategyFactory_(muteStrategyFactory) {}

    const std::shared_ptr<IPublishingMediaSourceFactory>& GetPublishingMediaSourceFactory() const {
        return publishingMediaSourceFactory_;
    }
    const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>&
    GetAudioSourceBuilderFactory() const {
        return audioSourceBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>&
    GetVideoSourceBuilderFactory() const {
        return videoSourceBuilderFactory_;
    }
    const std::shared_ptr<MuteStrategyFactory>& GetMuteStrategyFactory() const { return muteStrategyFactory_; }

    // No source builder builds capture sources yet, so nothing is published. Throws TavrinException for
    // an empty list of acceptable protocols.
    bool TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track, const pipeline::MediaType& mediaType,
                      std::initializer_list<pipeline::MediaProtocol> acceptableOutputSampleTypes,
                      const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                      const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer,
                      const Constraints& constraints, std::shared_ptr<IMediaSource>* source) override;

private:
    const std::shared_ptr<IPublishingMediaSourceFactory> publishingMediaSourceFactory_;
    const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>
        audioSourceBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>
        videoSourceBuilderFactory_;
    const std::shared_ptr<MuteStrategyFactory> muteStrategyFactory_;
};

}  // namespace media
}  // namespace tavrin
