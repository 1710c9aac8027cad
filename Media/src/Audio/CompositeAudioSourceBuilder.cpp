/*
 * Collects audio source settings and passes them to a builder obtained from core_ when the source
 * is built. General media settings go straight into core_, while channels and sample rate are kept
 * here because they exist only on the audio interface. BuildMediaSource joins the two sets.
 */
#include "Media/Audio/CompositeAudioSourceBuilder.h"

namespace tavrin {
namespace media {
namespace audio {

CompositeAudioSourceBuilder::CompositeAudioSourceBuilder(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const BuilderFactories& builderFactories)
    : core_(deviceIdCompositionStrategy, builderFactories, "audio", "CompositeAudioSourceBuilder") {}

IAudioSourceBuilder& CompositeAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& CompositeAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

// This returns the general interface, so audio setters come earlier in a chain or in a separate
// statement.
IMediaSourceBuilder& CompositeAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    core_.SetMediaSourceIdentifier(identifier);
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    core_.SetSourceDevice(sourceDevice);
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    core_.SetFramesPerSecond(framesPerSecond);
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    core_.SetAcceptableOutputSampleTypes(sampleTypes);
    return *this;
}

std::shared_ptr<IMediaSource> CompositeAudioSourceBuilder::BuildMediaSource() const {
    // The audio settings must reach this builder before core_.Build uses it. A value that was not
    // set is not passed on, which leaves the builder's own default in place.
    const auto builder = core_.CreateBuilder();
    if (channels_) {
        builder->WithAudioChannels(*channels_);
    }
    if (sampleRate_) {
        builder->WithAudioSampleRate(*sampleRate_);
    }
    return core_.Build(*builder);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
