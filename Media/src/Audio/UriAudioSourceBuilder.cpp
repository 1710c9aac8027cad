/*
 * Collects settings through chained setters and builds an audio source that reads from a URI. A
 * reader made from the options and the audio settings feeds a payload provider, and a worker paces
 * its payloads by time stamp, with a jitter buffer if the options ask for one. The worker is then
 * wrapped in the same media source type that generated audio uses.
 */
#include "Media/Audio/UriAudioSourceBuilder.h"

#include "Media/Audio/UriAudioPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/SyntheticMediaSource.h"
#include "Media/UriMediaSourceOptionsProvider.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/UriSourceJitterBuffer.h"

#include <optional>

namespace tavrin {
namespace media {
namespace audio {

// The class declares this constant and gives its value; before C++17 this separate definition was
// needed wherever a reference was bound to it.
constexpr uint64_t UriAudioSourceBuilder::kDefaultSampleRate;
constexpr uint64_t UriAudioSourceBuilder::kDefaultFramesPerSecond;

std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> UriAudioSourceBuilder::FetchOptions() {
    return UriMediaSourceOptionsProvider::Get();
}

IAudioSourceBuilder& UriAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& UriAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

IMediaSourceBuilder& UriAudioSourceBuilder::WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& UriAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& UriAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& UriAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

// The options are dereferenced without a null test, so they must be set before this is called.
std::shared_ptr<IMediaSource> UriAudioSourceBuilder::BuildMediaSource() const {
    // The sample rate and the frame rate travel in the same type, so the compiler cannot catch the
    // two being swapped.
    const auto reader = uriMediaSourceReaderFactory_->GetAudioSourceReader(
        options_, identifier_, channels_, pipeline::FramesPerSecond::from_value(sampleRate_),
        pipeline::FramesPerSecond::from_value(framesPerSecond_));
    const auto provider = std::make_shared<UriAudioPayloadProvider>(reader);
    std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> jitterBuffer;
    // A duration below one unit, zero included, leaves the optional empty, and the worker then
    // gets no jitter buffer.
    if (options_->jitterBufferDuration.count() >= 1) {
        jitterBuffer =
            UriSourceJitterBuffer::Create(options_->jitterBufferDuration, "Audio Jitter Buffer", timeProvider_,
                                          threadFilterBuilderFactory_, payloadPipelineFactory_, logger_);
    }
    const auto worker = std::make_shared<MediaFrameReaderWorker>(
        provider, timeProvider_, threadFactory_, std::chrono::microseconds(0), jitterBuffer,
        MediaFrameReaderWorker::PayloadDispatchTiming::kPacedByTimeStamp);
    return std::make_shared<SyntheticMediaSource>(worker);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
