#pragma once

#include "Media/Audio/IAudioSourceBuilder.h"
#include "Media/CompositeSourceBuilderCore.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>

namespace tavrin {
namespace media {
class IDeviceIdCompositionStrategy;
namespace audio {

// The audio source builder of composite device ids ("<source type>#<own id>"): it records its
// settings and, to build, has a fresh builder of the device's source type build the source from the
// settings that were set and a copy of the device that carries the own id.
class CompositeAudioSourceBuilder final : public IAudioSourceBuilder {
public:
    using BuilderFactory = CompositeSourceBuilderCore<IAudioSourceBuilder>::BuilderFactory;
    using BuilderFactories = CompositeSourceBuilderCore<IAudioSourceBuilder>::BuilderFactories;

    CompositeAudioSourceBuilder(const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
                                const BuilderFactories& builderFactories);

    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

    const BuilderFactories& GetBuilderFactories() const { return core_.GetBuilderFactories(); }

private:
    CompositeSourceBuilderCore<IAudioSourceBuilder> core_;
    boost::optional<pipeline::audio::AudioChannels> channels_;
    boost::optional<uint64_t> sampleRate_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
