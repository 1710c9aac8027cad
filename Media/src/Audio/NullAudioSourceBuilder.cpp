/*
 * Builds an audio source that plays silence, for a null device or for no device at all. The
 * setters only store values. BuildMediaSource checks the device type, then hands the stored
 * settings to a SyntheticAudioSourceBuilder whose signal generator factory produces silence.
 */
#include "Media/Audio/NullAudioSourceBuilder.h"

#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/ISourceDeviceInfo.h"

#include "Common/System/Checks.h"
#include "Pipeline/SourceDeviceType.h"

namespace tavrin {
namespace media {
namespace audio {

IMediaSourceBuilder& NullAudioSourceBuilder::WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& NullAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& NullAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& NullAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    // An empty set is stored without a check and forwarded as it is.
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IAudioSourceBuilder& NullAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& NullAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

std::shared_ptr<IMediaSource> NullAudioSourceBuilder::BuildMediaSource() const {
    // Without a device there is nothing else it could stand for.
    if (sourceDevice_) {
        // A missing device is accepted, but a device of another type is a wiring mistake and stops
        // the build.
        TAVRIN_CHECK(sourceDevice_->GetDeviceType() == pipeline::SourceDeviceType::kNull,
                     "NullAudioSourceBuilder called to build [" << sourceDevice_->GetDeviceType() << "] source");
    }
    SyntheticAudioSourceBuilder builder(bufferFactory_, payloadFactory_, timeProvider_, threadFactory_,
                                        std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory_));
    // The audio settings get their own statement because the setters below return the general
    // media interface. All values are forwarded whether or not they were set, so this class's
    // defaults replace those of the inner builder.
    builder.WithAudioChannels(channels_).WithAudioSampleRate(sampleRate_);
    builder.WithMediaSourceIdentifier(identifier_)
        .WithSourceDevice(sourceDevice_)
        .WithFramesPerSecond(framesPerSecond_)
        .WithAcceptableOutputSampleTypes(acceptableOutputSampleTypes_);
    return builder.BuildMediaSource();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
