#pragma once

#include "Media/Audio/IAudioSourceBuilder.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace audio {

// The common part of the audio source builders whose sources are not built yet: settings are
// accepted and dropped, and building throws TavrinException "<builder> cannot build media sources yet".
class PendingAudioSourceBuilder : public IAudioSourceBuilder {
public:
    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

protected:
    explicit PendingAudioSourceBuilder(std::string builderName) : builderName_(std::move(builderName)) {}

private:
    const std::string builderName_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
