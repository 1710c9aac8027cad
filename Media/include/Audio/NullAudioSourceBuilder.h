#pragma once

#include "Media/Audio/IAudioSourceBuilder.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
namespace audio {

// Builds the audio sources of null devices: silent PCM frames of 1 / frames-per-second each (stereo
// at 48 kHz, 10 frames per second unless set), paced by their time stamps. Building for a device of
// another type throws TavrinException.
class NullAudioSourceBuilder final : public IAudioSourceBuilder {
public:
    static constexpr uint64_t kDefaultAudioSampleRate = 48000;
    static constexpr uint64_t kDefaultFramesPerSecond = 10;

    NullAudioSourceBuilder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                           const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                           const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory)
        : bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory) {}

    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;

    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    pipeline::audio::AudioChannels channels_ = pipeline::audio::AudioChannels::kStereo;
    uint64_t sampleRate_ = kDefaultAudioSampleRate;
    uint64_t framesPerSecond_ = kDefaultFramesPerSecond;
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
