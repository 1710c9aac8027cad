/*
 * Accepts the settings of a DeckLink audio source but refuses to build one. The setters store
 * their values and return the builder for chaining, so code that configures a source runs as
 * usual. The failure appears only when BuildMediaSource is called.
 */
#include "Media/Audio/DeckLinkAudioSourceBuilder.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace audio {

IMediaSourceBuilder& DeckLinkAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& DeckLinkAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& DeckLinkAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& DeckLinkAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    // The check comes before the assignment and reports an empty set at warning level.
    TAVRIN_CHECK_AT_LEVEL(!sampleTypes.empty(), ::tavrin::logging::LogLevel::Warn,
                          "There needs to be at least one acceptable output sample type");
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IAudioSourceBuilder& DeckLinkAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& DeckLinkAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

std::shared_ptr<IMediaSource> DeckLinkAudioSourceBuilder::BuildMediaSource() const {
    // There is no return statement, so this function relies on TAVRIN_FAIL not coming back.
    TAVRIN_FAIL("DeckLink is not available");
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
