#include "Media/Audio/PendingAudioSourceBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace audio {

IAudioSourceBuilder& PendingAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels /*channels*/) {
    return *this;
}

IAudioSourceBuilder& PendingAudioSourceBuilder::WithAudioSampleRate(uint64_t /*sampleRate*/) {
    return *this;
}

IMediaSourceBuilder& PendingAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& /*identifier*/) {
    return *this;
}

IMediaSourceBuilder& PendingAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& /*sourceDevice*/) {
    return *this;
}

IMediaSourceBuilder& PendingAudioSourceBuilder::WithFramesPerSecond(uint64_t /*framesPerSecond*/) {
    return *this;
}

IMediaSourceBuilder& PendingAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& /*sampleTypes*/) {
    return *this;
}

std::shared_ptr<IMediaSource> PendingAudioSourceBuilder::BuildMediaSource() const {
    TAVRIN_FAIL(builderName_ << " cannot build media sources yet");
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
