/*
 * Collects the settings of one URI audio source through chained setters and turns them into a
 * source in BuildMediaSource. The collaborators and the URI options are fixed at construction, so
 * missing options surface there and not at build time. Each setting has an initial value, so a
 * setter left out still leaves a defined one, such as a null device or an empty set of sample
 * types. The settings are plain members with no lock among them, so calls from several threads
 * need outside ordering.
 */
#pragma once

#include "Media/Audio/IAudioSourceBuilder.h"
#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class UriMediaSourceReaderFactory;
}  // namespace media
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
namespace audio {

// Builds audio sources read from a URI through the shared URI reader, paced by their time stamps or,
// with a jitter-buffer duration, by a jitter buffer. Takes the URI source options at construction:
// fails with "UriMediaSourceOptions must be set first" without them. The device and the sample types
// are kept but not used.
class UriAudioSourceBuilder final : public IAudioSourceBuilder {
public:
    // With both defaults a frame lasts 1000 / 25 = 40 ms and spans 48000 / 25 = 1920 samples per
    // channel; changing either one changes that frame size.
    static constexpr uint64_t kDefaultSampleRate = 48000;
    static constexpr uint64_t kDefaultFramesPerSecond = 25;

    UriAudioSourceBuilder(const std::shared_ptr<UriMediaSourceReaderFactory>& uriMediaSourceReaderFactory,
                          const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory,
                          const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                              threadFilterBuilderFactory,
                          const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                              payloadPipelineFactory,
                          const std::shared_ptr<logging::Logger>& logger)
        : uriMediaSourceReaderFactory_(uriMediaSourceReaderFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory),
          threadFilterBuilderFactory_(threadFilterBuilderFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          logger_(logger),
          options_(FetchOptions()) {}

    // The two audio setters return the audio builder, the other setters the general one, so a
    // chain names channels and sample rate first.
    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Const, so a build leaves the recorded settings in place for a further one.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

    // The reference points into the builder; copy the pointer to keep the factory beyond the
    // builder's life.
    const std::shared_ptr<UriMediaSourceReaderFactory>& GetUriMediaSourceReaderFactory() const {
        return uriMediaSourceReaderFactory_;
    }

private:
    // Static because it runs in the constructor's initializer list and needs no object; an
    // exception from it leaves the constructor, so no builder comes into being.
    static std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> FetchOptions();

    const std::shared_ptr<UriMediaSourceReaderFactory> uriMediaSourceReaderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        threadFilterBuilderFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Fetched once: the pointer cannot be reseated, so a builder keeps the same options object for
    // its whole life.
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options_;
    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    pipeline::audio::AudioChannels channels_ = pipeline::audio::AudioChannels::kMono;
    uint64_t sampleRate_ = kDefaultSampleRate;
    uint64_t framesPerSecond_ = kDefaultFramesPerSecond;
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
