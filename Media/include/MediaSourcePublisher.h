#pragma once

#include "Media/IMediaSourcePublisher.h"
#include "Media/MediaSourceDescriptor.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/PayloadIdentifier.h"

#include <memory>

namespace tavrin {
namespace media {
class IPublishingMediaSource;
class IPublishingMediaSourceFactory;
class MuteStrategyFactory;
namespace audio {
class IAudioSourceBuilder;
}  // namespace audio
namespace video {
class IVideoSourceBuilder;
}  // namespace video

// Publishes local media to media stream tracks. A source already published for the same device,
// media type and one of the acceptable protocols is published into the new track too; otherwise a
// new one is built through the audio or video source builder factory, wrapped in a publishing
// source and remembered, weakly, under one descriptor per acceptable protocol. The mute strategy
// for the media type comes from the mute strategy factory. Any thread may call it; two concurrent
// calls for one device may both build a source, and the first registration of a descriptor stays.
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

    // False for a media type other than audio and video. Throws TavrinException for an empty list of
    // acceptable protocols, a null device, a media type without a registered builder, and passes on
    // the failures of the stream, the builder and the publication; nothing is registered then.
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

    // Drops the entries whose publishing source is gone.
    void Cleanup();
    std::shared_ptr<IMediaSource> BuildAudioSource(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                                   std::initializer_list<pipeline::MediaProtocol> acceptable,
                                                   const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                                   const Constraints& constraints,
                                                   pipeline::PayloadIdentifier identifier) const;
    std::shared_ptr<IMediaSource> BuildVideoSource(std::initializer_list<pipeline::MediaProtocol> acceptable,
                                                   const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                                   const Constraints& constraints,
                                                   pipeline::PayloadIdentifier identifier) const;

    container::ThreadsafeLookupTable<MediaSourceDescriptor, std::weak_ptr<IPublishingMediaSource>> publishedSources_;
};

}  // namespace media
}  // namespace tavrin
