/*
 * Collects settings through chained setters and then assembles a source of generated audio. The
 * signal generator feeds a payload provider, the provider feeds a worker that paces the frames,
 * and the worker is wrapped in the returned media source. Building is const and makes a new
 * provider, worker and source on every call, so settings changed afterwards do not reach the
 * sources already built.
 */
#include "Media/Audio/SyntheticAudioSourceBuilder.h"

#include "Media/Audio/IAudioSignalGeneratorFactory.h"
#include "Media/Audio/SyntheticAudioPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/SyntheticMediaSource.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace audio {

IMediaSourceBuilder& SyntheticAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& SyntheticAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& SyntheticAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& SyntheticAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IAudioSourceBuilder& SyntheticAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& SyntheticAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

std::shared_ptr<IMediaSource> SyntheticAudioSourceBuilder::BuildMediaSource() const {
    // Integer division drops the fraction: 50 frames per second give 20000 us, 30 give 33333 us. A
    // rate of zero gives a zero duration instead of a division by zero.
    const std::chrono::microseconds frameDuration{framesPerSecond_ == 0 ? 0 : 1000000 / framesPerSecond_};
    const auto generator = audioSignalGeneratorFactory_->CreateSignalGenerator(channels_, sampleRate_, frameDuration);
    const auto provider = std::make_shared<SyntheticAudioPayloadProvider>(generator, timeProvider_, payloadFactory_,
                                                                          identifier_, sampleRate_, channels_);
    // Pacing relies on the time stamps that the provider advances by each frame's duration.
    const auto worker = std::make_shared<MediaFrameReaderWorker>(
        provider, timeProvider_, threadFactory_, std::chrono::microseconds{0}, std::nullopt,
        MediaFrameReaderWorker::PayloadDispatchTiming::kPacedByTimeStamp);
    return std::make_shared<SyntheticMediaSource>(worker);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
